// The work file on POSIX systems: created exclusively, mode 0600, its name removed at
// once; the open descriptor keeps it until the run ends.

#include "formatter/work_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace kavrile7 {
namespace {

// How often create() goes back to the start when other runs keep taking the name between
// its look and its own creation; each turn of such a race lets one of them through.
constexpr int kCreateAttempts = 1000;

// Makes the name free for a new work file: true when nothing stands there or a stale work
// file was removed; false, leaving it as it is, when what stands there is not ours to
// remove or cannot be removed.
bool clear_name(const std::string& name, const std::vector<sjis::FileIdentity>& own_files) {
  struct stat st;
  if (::lstat(name.c_str(), &st) != 0) return errno == ENOENT;
  // No link left: the work file of another run, whose name went while it was looked at.
  if (S_ISREG(st.st_mode) && st.st_nlink == 0) return true;
  if (!S_ISREG(st.st_mode) || st.st_nlink != 1) return false;
  const sjis::FileIdentity found{static_cast<std::uint64_t>(st.st_dev),
                                 static_cast<std::uint64_t>(st.st_ino)};
  if (std::find(own_files.begin(), own_files.end(), found) != own_files.end()) return false;
  return ::unlink(name.c_str()) == 0 || errno == ENOENT;
}

}  // namespace

WorkFile::~WorkFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool WorkFile::create(const std::vector<sjis::FileIdentity>& own_files) {
  for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
    if (!clear_name(name_, own_files)) return false;
    const int fd =
        ::open(name_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;  // another run was quicker
      return false;
    }
    // Another run may have taken this file for stale and removed the name already.
    if (::unlink(name_.c_str()) != 0 && errno != ENOENT) {
      ::close(fd);
      return false;
    }
    fd_ = fd;
    return true;
  }
  return false;
}

bool WorkFile::rewind() { return fd_ >= 0 && ::lseek(fd_, 0, SEEK_SET) == 0; }

}  // namespace kavrile7
