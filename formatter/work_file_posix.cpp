// SPDX-License-Identifier: MIT
// The work file on POSIX systems: made without a name (O_TMPFILE) in the directory of the
// work file's name, so that no other process can ever open it; where the file system
// cannot do that, created exclusively by name, mode 0600, and the name removed at once.
// Either way the open descriptor keeps the file until the run ends.

#include "formatter/work_file_posix.h"
#include "formatter/work_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace kavrile7 {
namespace {

// How often the named creation goes back to the start when other runs keep taking the
// name between its look and its own creation; each turn of such a race lets one of them
// through.
constexpr int kCreateAttempts = 1000;

// Makes the name free for a new work file: true when nothing stands there or a stale work
// file was removed; false, leaving it as it is, when what stands there is not ours to
// remove or cannot be removed.
bool clear_name(const std::string& name, const std::vector<platform::FileIdentity>& own_files) {
  struct stat st;
  if (::lstat(name.c_str(), &st) != 0) return errno == ENOENT;
  // No link left: the work file of another run, whose name went while it was looked at.
  if (S_ISREG(st.st_mode) && st.st_nlink == 0) return true;
  if (!S_ISREG(st.st_mode) || st.st_nlink != 1) return false;
  const platform::FileIdentity found{static_cast<std::uint64_t>(st.st_dev),
                                 static_cast<std::uint64_t>(st.st_ino)};
  // Both volumes are known on POSIX: the identities decide.
  const auto is_found = [&](const platform::FileIdentity& own) {
    return platform::is_one_file(found, own, nullptr);
  };
  if (std::any_of(own_files.begin(), own_files.end(), is_found)) return false;
  return ::unlink(name.c_str()) == 0 || errno == ENOENT;
}

// The directory that the name is in: what comes before its last slash, or the current
// directory.
std::string directory_of(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : name.substr(0, slash);
}

// The work file by name: created exclusively, its name removed at once. Another run that
// takes the name in between makes it try again.
int open_named(const std::string& name, const std::vector<platform::FileIdentity>& own_files) {
  for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
    if (attempt > 0 && !clear_name(name, own_files)) return -1;
    const int fd =
        ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;  // another run was quicker
      return -1;
    }
    // Another run may have taken this file for stale and removed the name already.
    if (::unlink(name.c_str()) != 0 && errno != ENOENT) {
      ::close(fd);
      return -1;
    }
    return fd;
  }
  return -1;
}

}  // namespace

namespace posix_work_file {

int open_unnamed(const std::string& directory) {
#ifdef O_TMPFILE
  return ::open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
#else
  (void)directory;
  errno = EOPNOTSUPP;
  return -1;
#endif
}

int create(const std::string& name, const std::vector<platform::FileIdentity>& own_files,
           OpenUnnamed open_unnamed) {
  // What stands at the name is judged the same whichever way the file is made: the
  // user's link or directory there still fails the run, and a stale file still goes.
  if (!clear_name(name, own_files)) return -1;
  const int fd = open_unnamed(directory_of(name));
  if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR)) return fd;
  return open_named(name, own_files);
}

}  // namespace posix_work_file

WorkFile::~WorkFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool WorkFile::create(const std::vector<platform::FileIdentity>& own_files) {
  const int fd = posix_work_file::create(name_, own_files, posix_work_file::open_unnamed);
  if (fd < 0) return false;
  fd_ = fd;
  return true;
}

bool WorkFile::rewind() { return fd_ >= 0 && ::lseek(fd_, 0, SEEK_SET) == 0; }

}  // namespace kavrile7
