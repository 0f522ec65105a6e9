// SPDX-License-Identifier: MIT
// The PDF file on POSIX systems: an unnamed file (O_TMPFILE) in the target's directory,
// linked under a name of its own and renamed over the target at the end; where the file
// system has no unnamed files, a named one from the start.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "printer/pdf_file.h"

namespace kavprint {
namespace {

std::string directory_of(const std::string& path) {
  const std::string::size_type slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A name of the run's own beside path, for the moment between link and rename.
std::string name_beside(const std::string& path, int attempt) {
  return directory_of(path) + "/.kavprint-" + std::to_string(::getpid()) + "-" +
         std::to_string(attempt) + ".pdf";
}

}  // namespace

bool PdfFile::open(const std::string& path) {
  path_ = path;
  int fd = ::open(directory_of(path).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd < 0 && (errno == EISDIR || errno == EOPNOTSUPP || errno == EINVAL)) {
    // No unnamed files here: a named one, which commit() or the destructor removes.
    std::string name = directory_of(path) + "/.kavprint-XXXXXX";
    fd = ::mkstemp(name.data());
    if (fd < 0) return false;
    named_ = name;
    // mkstemp makes the file private; the PDF gets the permissions of any new file.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
  }
  if (fd < 0) return false;
  stream_ = ::fdopen(fd, "wb");
  if (stream_ == nullptr) {
    const int error = errno;
    ::close(fd);
    if (!named_.empty()) ::unlink(named_.c_str());
    named_.clear();
    errno = error;
    return false;
  }
  return true;
}

bool PdfFile::commit() {
  std::FILE* const stream = stream_;
  stream_ = nullptr;
  bool ok = std::fflush(stream) == 0 && ::fsync(::fileno(stream)) == 0;
  int error = errno;
  if (ok && named_.empty()) {
    // The unnamed file gets a name of its own, then takes the target's in one step.
    const std::string self = "/proc/self/fd/" + std::to_string(::fileno(stream));
    for (int attempt = 0;; ++attempt) {
      named_ = name_beside(path_, attempt);
      if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, named_.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        break;
      }
      error = errno;
      named_.clear();
      if (error != EEXIST || attempt == 100) {
        ok = false;
        break;
      }
    }
  }
  if (std::fclose(stream) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok && ::rename(named_.c_str(), path_.c_str()) != 0) {
    ok = false;
    error = errno;
  }
  if (ok) named_.clear();
  if (!named_.empty()) ::unlink(named_.c_str());
  named_.clear();
  errno = error;
  return ok;
}

PdfFile::~PdfFile() {
  if (stream_ != nullptr) std::fclose(stream_);
  if (!named_.empty()) ::unlink(named_.c_str());
}

}  // namespace kavprint
