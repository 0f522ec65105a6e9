// SPDX-License-Identifier: MIT
// The byte streams, files and standard streams on POSIX systems.

#include "platform/byte_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace platform {
namespace {

std::optional<FileIdentity> regular_file_of(const struct stat& st) {
  if (!S_ISREG(st.st_mode)) return std::nullopt;
  return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

}  // namespace

// On POSIX a path is bytes under every code page.
std::optional<FileIdentity> regular_file_at(const std::string& path, const text::CodePage&) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return regular_file_of(st);
}

std::optional<FileIdentity> regular_file_open_at(int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return std::nullopt;
  return regular_file_of(st);
}

std::optional<FileState> file_state_open_at(int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return std::nullopt;
  const auto nanoseconds = [](const struct timespec& t) {
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
  };
  FileState state;
  state.accessed = nanoseconds(st.st_atim);
  state.modified = nanoseconds(st.st_mtim);
  state.changed = nanoseconds(st.st_ctim);
  state.size = static_cast<std::uint64_t>(st.st_size);
  state.allocated = static_cast<std::uint64_t>(st.st_blocks);
  state.links = static_cast<std::uint64_t>(st.st_nlink);
  return state;
}

std::ptrdiff_t FdSource::read(char* buf, std::size_t n) {
  for (;;) {
    const ssize_t got = ::read(fd_, buf, n);
    if (got >= 0) return got;
    if (errno != EINTR) return -1;
  }
}

std::ptrdiff_t FdSource::read_at(std::uint64_t offset, char* buf, std::size_t n) {
  for (;;) {
    const ssize_t got = ::pread(fd_, buf, n, static_cast<off_t>(offset));
    if (got >= 0) return got;
    if (errno != EINTR) return -1;
  }
}

bool FdSink::write(const char* data, std::size_t n) {
  while (n > 0) {
    const ssize_t put = ::write(fd_, data, n);
    if (put < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += put;
    n -= static_cast<std::size_t>(put);
  }
  return true;
}

void prepare_standard_streams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lower descriptors are open, so the lowest free one is fd itself. Standard input
    // gets a directory: a path that opens it again (/dev/stdin) then opens no readable
    // file, as a closed one opens none.
    const int opened =
        fd == 0 ? ::open("/", O_RDONLY | O_DIRECTORY) : ::open("/dev/null", O_RDONLY);
    if (opened >= 0 && opened != fd) ::close(opened);
  }
  ::signal(SIGPIPE, SIG_IGN);
}

bool InputFile::open(const std::string& path, const text::CodePage&) {
  if (fd_ >= 0) ::close(fd_);
  path_ = path;
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) return false;
  struct stat st;
  if (::fstat(fd_, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd_);
    fd_ = -1;
    return false;
  }
  return true;
}

InputFile::~InputFile() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace platform
