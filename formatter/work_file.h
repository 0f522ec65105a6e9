// SPDX-License-Identifier: MIT
#ifndef KAV_FORMATTER_WORK_FILE_H_
#define KAV_FORMATTER_WORK_FILE_H_

#include <string>
#include <vector>

#include "platform/byte_io.h"

namespace kavrile7 {

// Name of the work file, in the current directory.
inline constexpr const char kWorkFileName[] = "$$$kv7.$$$";

// The work file of one run: a new file, private to the run, in the directory of its name.
// Where the system can, the file never has a name at all; elsewhere its name is gone as
// soon as it exists. The run writes its records through fd(), reads them back through the same
// descriptor and closes it; the system frees the space when the run ends, however it ends
// (a signal, a crash, a full disk), so nothing is ever left behind. Runs in one
// directory never share or wait for a work file.
class WorkFile {
 public:
  explicit WorkFile(std::string name = kWorkFileName) : name_(std::move(name)) {}
  ~WorkFile();
  WorkFile(const WorkFile&) = delete;
  WorkFile& operator=(const WorkFile&) = delete;

  // Creates the work file, open for reading and writing, with no name left. What stands
  // at the name first decides:
  // - nothing: the file is created;
  // - a regular file with one link that is none of own_files: a stale work file of an
  //   earlier run, removed first;
  // - anything else (a symbolic link, a directory, a FIFO, a file with more than one link,
  //   one of own_files by that name or a link): left as it is, and create() fails.
  // Also fails when a stale work file cannot be removed or the directory takes no new
  // file. Another run that takes the name in between makes it try again.
  bool create(const std::vector<platform::FileIdentity>& own_files);

  // Positions the file at its start for reading it back. Returns false on failure.
  bool rewind();

  int fd() const { return fd_; }

 private:
  std::string name_;
  int fd_ = -1;
};

}  // namespace kavrile7

#endif  // KAV_FORMATTER_WORK_FILE_H_
