// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "printer/descriptors.h"

namespace kavprint {

void reserve_standard_descriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    // F_GETFD fails with EBADF only for a number that is not open; an open descriptor, or any
    // other error, is left alone.
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // open() returns the lowest free number: this one, as those below it are open.
    const int opened = ::open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
    // Another number coming back is closed at once so it does not stay open unused; a failed open
    // leaves fd closed.
    if (opened != fd && opened >= 0) ::close(opened);
  }
}

// With the signal ignored, a write past the limit returns EFBIG to its caller.
void ignore_file_size_signal() { ::signal(SIGXFSZ, SIG_IGN); }

bool is_terminal(std::FILE* stream) { return ::isatty(::fileno(stream)) == 1; }

bool same_file_or_pipe(std::FILE* a, std::FILE* b) {
  struct stat sa {}, sb {};
  // A descriptor that cannot be examined counts as a different file.
  if (::fstat(::fileno(a), &sa) != 0 || ::fstat(::fileno(b), &sb) != 0) return false;
  // Requiring two regular files or two FIFOs keeps devices out: both sides on /dev/null share a
  // device and inode but are not one file.
  const bool kind = (S_ISREG(sa.st_mode) && S_ISREG(sb.st_mode)) ||
                    (S_ISFIFO(sa.st_mode) && S_ISFIFO(sb.st_mode));
  return kind && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool names_regular_file_of(const std::string& path, std::FILE* stream) {
  struct stat sp {}, ss {};
  // stat follows links, so a link to the stream's file matches; the stream itself is not followed.
  if (::stat(path.c_str(), &sp) != 0 || ::fstat(::fileno(stream), &ss) != 0) return false;
  return S_ISREG(sp.st_mode) && S_ISREG(ss.st_mode) && sp.st_dev == ss.st_dev &&
         sp.st_ino == ss.st_ino;
}

}  // namespace kavprint
