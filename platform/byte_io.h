// SPDX-License-Identifier: MIT
#ifndef KAV_PLATFORM_BYTE_IO_H_
#define KAV_PLATFORM_BYTE_IO_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_identity.h"
#include "text/code_page.h"

namespace platform {

// The identity of the regular file at path, following symbolic links; none when nothing
// is there or it is not a regular file. path is in the bytes that the programs take their
// arguments in under code_page (see ProgramArguments: on POSIX the bytes as they stand,
// on Windows UTF-8 under code page 65001 and code page 932 under every other).
std::optional<FileIdentity> regular_file_at(const std::string& path,
                                            const text::CodePage& code_page);

// The identity of the regular file open at fd; none when it is anything else (a pipe,
// a terminal, a device) or fd is not open.
std::optional<FileIdentity> regular_file_open_at(int fd);

// The state of the file open at fd; none when the system does not tell it.
std::optional<FileState> file_state_open_at(int fd);

// Whether the regular files open at fd a and fd b are one file: their identities, and
// their states read now where the identities leave it open (see is_one_file). False when
// either is no regular file.
bool one_file_open_at(int a, int b);

// Where bytes come from: a file descriptor, or a string in tests. Called once per buffer,
// never per byte.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads up to n bytes into buf. Returns the number read, 0 at the end of the input,
  // or -1 on a read error.
  virtual std::ptrdiff_t read(char* buf, std::size_t n) = 0;
  // Reads up to n bytes from the given offset of a source that can be read anywhere (a
  // regular file, a string), without moving where read() goes on. Returns the number
  // read, 0 at or past the end, or -1 on a read error or where the source can only be
  // read in order (a pipe).
  virtual std::ptrdiff_t read_at(std::uint64_t /*offset*/, char* /*buf*/, std::size_t /*n*/) {
    return -1;
  }
};

// Where bytes go. Called once per full buffer and at a flush.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // Writes all n bytes; returns false when any of them could not be written.
  virtual bool write(const char* data, std::size_t n) = 0;
  // Writes the bytes of a command-line argument that a message repeats, as the user typed
  // it. A sink that shows text in an encoding of its own shows these as they stand, since
  // they are already in it; any other sink writes them as write() does.
  virtual bool write_argument(const char* data, std::size_t n) { return write(data, n); }
  // The regular file the bytes land in, if they land in one.
  virtual std::optional<FileIdentity> regular_file() const { return std::nullopt; }
  // Whether the bytes land in the regular file open at fd (see one_file_open_at).
  virtual bool lands_in_file_open_at(int) const { return false; }
};

// Reads an open file descriptor; does not own it.
class FdSource : public ByteSource {
 public:
  explicit FdSource(int fd) : fd_(fd) {}
  std::ptrdiff_t read(char* buf, std::size_t n) override;
  std::ptrdiff_t read_at(std::uint64_t offset, char* buf, std::size_t n) override;

 private:
  int fd_;
};

// Writes to an open file descriptor; does not own it.
class FdSink : public ByteSink {
 public:
  explicit FdSink(int fd) : fd_(fd) {}
  bool write(const char* data, std::size_t n) override;
  std::optional<FileIdentity> regular_file() const override { return regular_file_open_at(fd_); }
  bool lands_in_file_open_at(int fd) const override { return one_file_open_at(fd, fd_); }

 private:
  int fd_;
};

// Serves the bytes of a string, at most max_chunk bytes per read (to test buffer
// boundaries); fails with a read error after fail_after bytes when that is set.
class StringSource : public ByteSource {
 public:
  explicit StringSource(std::string data, std::size_t max_chunk = static_cast<std::size_t>(-1),
                        std::size_t fail_after = static_cast<std::size_t>(-1))
      : data_(std::move(data)), max_chunk_(max_chunk), fail_after_(fail_after) {}
  std::ptrdiff_t read(char* buf, std::size_t n) override;
  // Serves at most max_chunk bytes too, and fails from fail_after on.
  std::ptrdiff_t read_at(std::uint64_t offset, char* buf, std::size_t n) override;

 private:
  std::string data_;
  std::size_t pos_ = 0;
  std::size_t max_chunk_;
  std::size_t fail_after_;
};

// Copies to buf the bytes of held from served on, at most n, and moves served past them;
// returns how many. For sources that serve bytes they have read ahead.
inline std::ptrdiff_t serve_held(const std::string& held, std::size_t& served, char* buf,
                                 std::size_t n) {
  const std::size_t take = std::min(n, held.size() - served);
  held.copy(buf, take, served);
  served += take;
  return static_cast<std::ptrdiff_t>(take);
}

// Reads another source, leaving out prefix where the source begins with it (a byte order
// mark); a source that only begins like it is read as it stands. An empty prefix leaves
// every byte. Reads of the source before the prefix is decided are made in turn until it
// is, so a pipe that gives one byte at a time is judged like a file.
class PrefixSkippingSource : public ByteSource {
 public:
  // The source and the prefix must outlive this object.
  PrefixSkippingSource(ByteSource& source, std::string_view prefix)
      : source_(source), prefix_(prefix), decided_(prefix.empty()) {}
  std::ptrdiff_t read(char* buf, std::size_t n) override;

 private:
  ByteSource& source_;
  std::string_view prefix_;
  bool decided_;
  std::string start_;  // bytes read while deciding, not yet served
  std::size_t served_ = 0;
};

// Collects written bytes in a string; fails every write once fail is set.
class StringSink : public ByteSink {
 public:
  bool write(const char* data, std::size_t n) override;
  const std::string& bytes() const { return bytes_; }
  void set_fail(bool fail) { fail_ = fail; }

 private:
  std::string bytes_;
  bool fail_ = false;
};

// Prepares the standard streams of a program run, once at start-up:
// - the descriptors 0, 1 and 2 are made sure to be open, something that cannot be read
//   or written as a file taking the place of a closed one (POSIX: the root directory for
//   standard input, /dev/null read-only for the others). Otherwise the first file the
//   program opens takes the number of a closed standard stream: with standard output
//   closed, the listing would be written into that file instead of failing. A standard
//   output opened read-only still fails every write, so a closed one is reported as
//   before; a closed standard input given as a file (/dev/stdin) is a file that cannot
//   be opened, as it is for any other program.
// - SIGPIPE is ignored: when the reader of standard output goes away (as with "| head
//   -1"), the next write fails like any other, and the program ends at once with its
//   exit status for an output that cannot be written, cleaning up as it does then,
//   instead of being killed halfway.
void prepare_standard_streams();

// An input file opened by path, closed when the object goes. A directory or anything
// else that cannot be read as a stream of bytes counts as a file that cannot be opened.
class InputFile {
 public:
  InputFile() = default;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile();

  // Opens path for reading, a path in the bytes that the programs take their arguments
  // in under code_page (as regular_file_at). Returns false when it cannot be opened or is
  // a directory; nothing is read from it either way.
  bool open(const std::string& path, const text::CodePage& code_page);
  int fd() const { return fd_; }
  // The path as given to open(), for messages.
  const std::string& path() const { return path_; }

 private:
  int fd_ = -1;
  std::string path_;
};

}  // namespace platform

#endif  // KAV_PLATFORM_BYTE_IO_H_
