// SPDX-License-Identifier: MIT
#include "printer/spool_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace kavprint {

std::string temporary_directory(const std::string& tmpdir) {
  return tmpdir.empty() ? std::string(P_tmpdir) : tmpdir;
}

std::FILE* open_spool_file(const std::string& directory) {
  int fd = -1;
#ifdef O_TMPFILE
  fd = ::open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
#else
  errno = EOPNOTSUPP;
#endif
  if (fd < 0 && (errno == EISDIR || errno == EOPNOTSUPP || errno == EINVAL)) {
    // No unnamed files on this file system: a private named one, unlinked at once, so that
    // only the open descriptor holds it.
    std::string name = directory + "/.kavprint-spool-XXXXXX";
    fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0) ::unlink(name.c_str());
  }
  if (fd < 0) return nullptr;
  std::FILE* file = ::fdopen(fd, "w+b");
  if (file == nullptr) {
    const int error = errno;
    ::close(fd);
    errno = error;
  }
  return file;
}

}  // namespace kavprint
