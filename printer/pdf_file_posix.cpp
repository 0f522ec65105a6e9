// SPDX-License-Identifier: MIT
// The PDF file on POSIX systems: an unnamed file (O_TMPFILE) in the target's directory,
// linked under a name of its own and renamed over the target at the end; where the file
// system has no unnamed files, a named one from the start. A device, a pipe or one of the
// process's descriptors (/dev/stdout) is written in place: renaming over it would take the
// node away, not write to it.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>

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

// The file that a symbolic link names, relative to the link's own directory.
std::string link_target(const std::string& link) {
  std::string target(PATH_MAX, '\0');
  const ssize_t n = ::readlink(link.c_str(), target.data(), target.size());
  if (n <= 0) return "";
  target.resize(static_cast<std::size_t>(n));
  return target[0] == '/' ? target : directory_of(link) + "/" + target;
}

// Whether the directory of path is in /proc, where the links are the kernel's own views
// of open files (/proc/self/fd/1, reached from /dev/stdout and /dev/fd/1).
bool in_proc(const std::string& path) {
  char real[PATH_MAX];
  if (::realpath(directory_of(path).c_str(), real) == nullptr) return false;
  return std::string(real).rfind("/proc/", 0) == 0;
}

// How the PDF goes to a path that exists.
enum class Target {
  Replaced,    // beside it, then renamed over it: a file, a link to one, or nothing yet
  Node,        // into it: a character device or a pipe (/dev/null, a FIFO)
  LinkToNode,  // into what a link names, which must be a character device or a pipe
  Descriptor,  // into a descriptor of the process behind /proc's links, whatever it is
  Directory,   // refused (EISDIR), before the PDF is made: the rename at the end would
               // refuse it only then, and in words of its own ("." busy, "dir/" no directory)
  Refused,     // a block device or a socket, or a link to one: neither written nor replaced
};

bool is_node(mode_t mode) { return S_ISCHR(mode) || S_ISFIFO(mode); }

// A disk is no place for a PDF, and a socket no file to replace.
bool is_refused(mode_t mode) { return S_ISBLK(mode) || S_ISSOCK(mode); }

// How the PDF goes to path; standing holds what stands at path itself, not followed (a
// mode of 0 when nothing does).
Target target_of(const std::string& path, struct stat& standing) {
  standing = {};
  if (::lstat(path.c_str(), &standing) != 0) {
    standing.st_mode = 0;
    return Target::Replaced;
  }
  if (S_ISDIR(standing.st_mode)) return Target::Directory;
  if (is_node(standing.st_mode)) return Target::Node;
  if (is_refused(standing.st_mode)) return Target::Refused;
  if (!S_ISLNK(standing.st_mode)) return Target::Replaced;
  struct stat st {};
  std::string hop = path;
  for (int hops = 0; hops < 40; ++hops) {
    if (::lstat(hop.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
    if (in_proc(hop)) return Target::Descriptor;
    hop = link_target(hop);
  }
  // A link to anything else, a directory too, is replaced: the link goes.
  if (::stat(path.c_str(), &st) != 0) return Target::Replaced;
  if (is_node(st.st_mode)) return Target::LinkToNode;
  if (is_refused(st.st_mode)) return Target::Refused;
  return Target::Replaced;
}

// Gives the new file fd the permissions and, where the system lets the run, the owner of
// the regular file that stood at the path it is to replace, so that a private file stays
// private. Nothing for a link or a new name: the PDF is then a new file like any other.
void keep_what_stood(int fd, const struct stat& st) {
  if (!S_ISREG(st.st_mode)) return;
  // The owner first: a change of owner clears the set-ID bits that the mode would give.
  if (::fchown(fd, st.st_uid, st.st_gid) != 0) {
    // The group at least, if ours; with the C library's checked functions a result
    // cast to void is still unused.
    [[maybe_unused]] const int group = ::fchown(fd, static_cast<uid_t>(-1), st.st_gid);
  }
  ::fchmod(fd, st.st_mode & 0777);
}

// Whether the run may not rename a file over standing, the entry at path (not followed),
// though it can write the directory: in a sticky directory (/tmp) only the owner of the
// entry or of the directory, or the superuser, may replace it. Found before the PDF is
// made, where the rename at the end would find it only after the whole print.
bool sticky_forbids_replacing(const std::string& path, const struct stat& standing) {
  if (standing.st_mode == 0) return false;  // nothing stands there
  struct stat directory {};
  if (::stat(directory_of(path).c_str(), &directory) != 0) return false;
  const uid_t self = ::geteuid();
  return (directory.st_mode & S_ISVTX) != 0 && self != 0 && standing.st_uid != self &&
         directory.st_uid != self;
}

// Opens path for the PDF to go into it. A node is opened without following a link, and
// what is opened must still be a node: a path changed to a link or a file since it was
// looked at is refused (EEXIST), never written through.
int open_in_place(const std::string& path, Target target) {
  // Appended, so that a descriptor that stands for a file (/dev/stdout after `>>`) keeps
  // what the file holds; a device or a pipe has no end to append to.
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY |
                                          (target == Target::Node ? O_NOFOLLOW : 0));
  if (fd < 0 || target == Target::Descriptor) return fd;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !is_node(st.st_mode)) {
    ::close(fd);
    errno = EEXIST;
    return -1;
  }
  return fd;
}

// The new file's name while it has one, for a signal that ends the run to remove. Kept in
// static storage because a signal handler reaches nothing else; one PdfFile at a time
// has a name (a run writes one PDF).
char pending_name[PATH_MAX + 64];
volatile std::sig_atomic_t name_pending = 0;

constexpr int kEndingSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};

extern "C" void remove_pending_name(int signal) {
  if (name_pending != 0) ::unlink(pending_name);
  // The handler was reset on entry (SA_RESETHAND): the signal, raised again, ends the run
  // as it would have without the handler, once the handler returns.
  ::raise(signal);
}

// Catches the ending signals, but not one the run was started to ignore (nohup, a
// background job's SIGINT), which stays ignored.
void catch_ending_signals() {
  for (const int signal : kEndingSignals) {
    struct sigaction old {};
    if (::sigaction(signal, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = remove_pending_name;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
  }
}

}  // namespace

int PdfFile::open_unnamed(const std::string& directory) {
#ifdef O_TMPFILE
  return ::open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
#else
  (void)directory;
  errno = EOPNOTSUPP;
  return -1;
#endif
}

void PdfFile::set_named(std::string named) {
  name_pending = 0;
  named_ = std::move(named);
  if (named_.empty() || named_.size() >= sizeof pending_name) return;
  std::memcpy(pending_name, named_.c_str(), named_.size() + 1);
  catch_ending_signals();
  name_pending = 1;
}

bool PdfFile::open(const std::string& path) {
  path_ = path;
  failed_at_ = path;
  struct stat standing {};
  const Target target = target_of(path, standing);
  if (target == Target::Directory || target == Target::Refused) {
    errno = target == Target::Directory ? EISDIR : ENOTSUP;
    return false;
  }
  if (target != Target::Replaced) {
    const int fd = open_in_place(path, target);
    if (fd < 0) return false;
    stream_ = ::fdopen(fd, "wb");
    if (stream_ == nullptr) {
      const int error = errno;
      ::close(fd);
      errno = error;
      return false;
    }
    in_place_ = true;
    return true;
  }
  if (sticky_forbids_replacing(path, standing)) {
    errno = EPERM;
    return false;
  }
  // From here on, what fails is the making of a new file in the directory.
  failed_at_ = directory_of(path);
  int fd = open_unnamed_(failed_at_);
  if (fd < 0 && (errno == EISDIR || errno == EOPNOTSUPP || errno == EINVAL)) {
    // No unnamed files here: a named one, which commit(), the destructor or an ending
    // signal removes.
    std::string name = failed_at_ + "/.kavprint-XXXXXX";
    fd = ::mkstemp(name.data());
    if (fd < 0) return false;
    set_named(std::move(name));
    // mkstemp makes the file private; the PDF gets the permissions of any new file.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
  }
  if (fd < 0) return false;
  keep_what_stood(fd, standing);
  stream_ = ::fdopen(fd, "wb");
  if (stream_ == nullptr) {
    const int error = errno;
    ::close(fd);
    if (!named_.empty()) ::unlink(named_.c_str());
    set_named("");
    errno = error;
    return false;
  }
  return true;
}

bool PdfFile::commit() {
  std::FILE* const stream = stream_;
  stream_ = nullptr;
  if (in_place_) {
    // A device or a pipe has nothing to put in place; what is written is there.
    const bool flushed = std::fflush(stream) == 0;
    const int error = errno;
    const bool closed = std::fclose(stream) == 0;
    if (flushed) return closed;
    errno = error;
    return false;
  }
  bool ok = std::fflush(stream) == 0 && ::fsync(::fileno(stream)) == 0;
  int error = errno;
  if (ok && named_.empty()) {
    // The unnamed file gets a name of its own, then takes the target's in one step.
    const std::string self = "/proc/self/fd/" + std::to_string(::fileno(stream));
    for (int attempt = 0;; ++attempt) {
      std::string name = name_beside(path_, attempt);
      if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        set_named(std::move(name));
        break;
      }
      error = errno;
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
  if (ok) set_named("");
  if (!named_.empty()) ::unlink(named_.c_str());
  set_named("");
  errno = error;
  return ok;
}

PdfFile::~PdfFile() {
  if (stream_ != nullptr) std::fclose(stream_);
  if (!named_.empty()) ::unlink(named_.c_str());
  set_named("");
}

}  // namespace kavprint
