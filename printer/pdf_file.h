// SPDX-License-Identifier: MIT
#ifndef KAV_PRINTER_PDF_FILE_H_
#define KAV_PRINTER_PDF_FILE_H_

#include <cstdio>
#include <string>

namespace kavprint {

// The PDF that -o names, written beside its place and put there whole at the end: until
// commit() nothing stands at the path but what stood there before, and a run that fails
// or is interrupted leaves that as it was and nothing else (where the system allows, the
// new file has no name at all until then). commit() replaces whatever is at the path, a
// symbolic link included, never the file a link points to. A character device or a pipe
// (/dev/null, a FIFO, or a link to one) and the process's own descriptors (/dev/stdout,
// /dev/fd/N) are written in place instead, as the PDF is made: they have no contents to
// keep, and replacing them would take the node away.
//
// Where the file system cannot make a file without a name (vfat, NFS), the new file has a
// name beside the target from the start; a run ended by SIGHUP, SIGINT, SIGQUIT or SIGTERM
// removes that name before it ends, so an interrupted run leaves nothing there either.
class PdfFile {
 public:
  // Makes a file without a name in directory, open for writing: a descriptor, or -1 with
  // errno set, as open(2) with O_TMPFILE.
  using OpenUnnamed = int (*)(const std::string& directory);

  // The system's open(2) with O_TMPFILE; where the system lacks the flag, EOPNOTSUPP.
  static int open_unnamed(const std::string& directory);

  // open_unnamed makes the new file; tests give one that fails as a file system without
  // unnamed files does, and so run the named way.
  explicit PdfFile(OpenUnnamed open_unnamed = PdfFile::open_unnamed)
      : open_unnamed_(open_unnamed) {}
  PdfFile(const PdfFile&) = delete;
  PdfFile& operator=(const PdfFile&) = delete;
  // Without commit(), the new file goes.
  ~PdfFile();

  // Creates the new file in the directory of path, with the permissions (and where the
  // system allows, the owner) of a regular file that stands there. Returns false, errno
  // telling why, when it cannot; EISDIR when path names a directory ("dir", "dir/", "."),
  // ENOTSUP when it names a block device or a socket, or a link to one, EPERM when what
  // stands at path is another user's in a sticky directory, where the run could not
  // replace it at the end.
  bool open(const std::string& path);

  // What a failed open() was about, for its message: path itself, or its directory where
  // no new file could be made there (a read-only folder, one the run may not write).
  const std::string& failed_at() const { return failed_at_; }

  // The stream to write the PDF to, once open() has succeeded.
  std::FILE* stream() const { return stream_; }

  // Closes the file and puts it at the path. Returns false, errno telling why, when the
  // file cannot be written to its end or put there; the new file then goes.
  bool commit();

 private:
  // Records the name that the new file has beside path_ (empty: none, or no more); while
  // there is one, an ending signal removes it.
  void set_named(std::string named);

  OpenUnnamed open_unnamed_;
  std::string path_;
  std::string failed_at_;
  std::string named_;  // the new file's own name, where it needs one
  std::FILE* stream_ = nullptr;
  bool in_place_ = false;  // written into the path itself (a device, a pipe)
};

}  // namespace kavprint

#endif  // KAV_PRINTER_PDF_FILE_H_
