// SPDX-License-Identifier: MIT
// The PDF file's named way, for file systems that cannot make a file without a name
// (vfat, NFS): what it leaves when the run succeeds, fails and is ended by a signal. Its
// own program, so that the children it forks are the only threads there are.

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/process.h"
#include "printer/pdf_file.h"

namespace kavprint {
namespace {

using e2e::TempDir;

// Stand-ins for the system's O_TMPFILE, each failing as some system does.
int unnamed_not_supported(const std::string&) {
  errno = EOPNOTSUPP;  // a file system that cannot make a file without a name
  return -1;
}
int unnamed_is_directory(const std::string&) {
  errno = EISDIR;  // a kernel that does not know the flag opened the directory
  return -1;
}
int unnamed_invalid(const std::string&) {
  errno = EINVAL;  // a file system that refuses the flag
  return -1;
}
int unnamed_access_denied(const std::string&) {
  errno = EACCES;
  return -1;
}

// Where no file without a name can be made, the PDF is made under a name beside the target
// and takes the target's place at commit(); without commit() the name goes and the old
// file stays. Any other failure makes nothing.
TEST(PdfFileTest, NamedFileWhereNoneWithoutANameCanBeMade) {
  const struct {
    const char* what;
    PdfFile::OpenUnnamed open_unnamed;
    bool opened;
    bool commit;
  } cases[] = {
      {"EOPNOTSUPP, committed", unnamed_not_supported, true, true},
      {"EISDIR, committed", unnamed_is_directory, true, true},
      {"EINVAL, left without commit", unnamed_invalid, true, false},
      {"EACCES", unnamed_access_denied, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.write("out.pdf", "old");
    {
      PdfFile pdf(c.open_unnamed);
      ASSERT_EQ(pdf.open(dir.file("out.pdf")), c.opened);
      if (c.opened) {
        EXPECT_EQ(dir.names().size(), 2u) << "no name beside the target";
        std::fputs("new", pdf.stream());
        if (c.commit) {
          EXPECT_TRUE(pdf.commit());
        }
      }
    }
    EXPECT_EQ(dir.names(), std::vector<std::string>{"out.pdf"});
    EXPECT_EQ(dir.read("out.pdf"), c.commit ? "new" : "old");
  }
}

// Makes a socket bound at path; false where the system does not let the test.
bool make_socket(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return bound;
}

// What stands at the target decides: a regular file is replaced by one with its
// permissions (a private file stays private), but not its set-ID and sticky bits; a block device or a socket, or a link to
// one, is refused and left as it is.
TEST(PdfFileTest, WhatStandsThereDecides) {
  const struct {
    const char* what;
    bool (*make)(const TempDir& dir);  // makes out.pdf; false: the system does not let it
    bool opened;
    mode_t mode;  // of out.pdf afterwards: its kind, and a file's permissions
  } cases[] = {
      {"a private file",
       [](const TempDir& dir) {
         dir.write("out.pdf", "old");
         return ::chmod(dir.file("out.pdf").c_str(), 0600) == 0;
       },
       true, S_IFREG | 0600},
      {"a file its group may read",
       [](const TempDir& dir) {
         dir.write("out.pdf", "old");
         return ::chmod(dir.file("out.pdf").c_str(), 0640) == 0;
       },
       true, S_IFREG | 0640},
      // The set-ID and sticky bits are no permissions a PDF should take over.
      {"a set-user-ID file",
       [](const TempDir& dir) {
         dir.write("out.pdf", "old");
         return ::chmod(dir.file("out.pdf").c_str(), 04755) == 0;
       },
       true, S_IFREG | 0755},
      {"a set-group-ID, sticky file",
       [](const TempDir& dir) {
         dir.write("out.pdf", "old");
         return ::chmod(dir.file("out.pdf").c_str(), 03644) == 0;
       },
       true, S_IFREG | 0644},
      {"a socket", [](const TempDir& dir) { return make_socket(dir.file("out.pdf")); }, false,
       S_IFSOCK},
      {"a link to a socket",
       [](const TempDir& dir) {
         return make_socket(dir.file("sock")) &&
                ::symlink("sock", dir.file("out.pdf").c_str()) == 0;
       },
       false, S_IFLNK},
      {"a block device",
       [](const TempDir& dir) {
         return ::mknod(dir.file("out.pdf").c_str(), S_IFBLK | 0600, makedev(7, 200)) == 0;
       },
       false, S_IFBLK},
  };
  const mode_t mask = ::umask(022);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    if (!c.make(dir)) {
      std::printf("skipped: the system does not let the test make %s\n", c.what);
      continue;
    }
    {
      PdfFile pdf;
      ASSERT_EQ(pdf.open(dir.file("out.pdf")), c.opened);
      if (c.opened) {
        std::fputs("new", pdf.stream());
        EXPECT_TRUE(pdf.commit());
      } else {
        EXPECT_EQ(errno, ENOTSUP);
      }
    }
    struct stat st {};
    ASSERT_EQ(::lstat(dir.file("out.pdf").c_str(), &st), 0);
    const mode_t kept = st.st_mode & (S_ISREG(st.st_mode) ? S_IFMT | 07777 : S_IFMT);
    EXPECT_EQ(kept, c.mode);
  }
  ::umask(mask);
}

// A run ended by a signal while the new file has a name removes the name and still ends
// by that signal; the target keeps what it held. A signal the run was started to ignore
// stays ignored. Both ways of making the file: without a name, and named from the start.
TEST(PdfFileTest, EndingSignalLeavesNothingBeside) {
  const struct {
    int signal;
    bool ignored;  // the run starts with the signal ignored (nohup, a background job)
    PdfFile::OpenUnnamed open_unnamed;
  } cases[] = {
      {SIGINT, false, unnamed_not_supported},  {SIGTERM, false, unnamed_not_supported},
      {SIGHUP, false, unnamed_is_directory},   {SIGQUIT, false, unnamed_not_supported},
      {SIGINT, true, unnamed_not_supported},   {SIGTERM, false, PdfFile::open_unnamed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(strsignal(c.signal)) + (c.ignored ? ", ignored" : ""));
    TempDir dir;
    dir.write("out.pdf", "old");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const struct rlimit no_core = {0, 0};
      ::setrlimit(RLIMIT_CORE, &no_core);  // SIGQUIT ends the child without a core file
      if (c.ignored) std::signal(c.signal, SIG_IGN);
      PdfFile pdf(c.open_unnamed);
      if (!pdf.open(dir.file("out.pdf"))) ::_exit(10);
      std::fputs("new", pdf.stream());
      std::fflush(pdf.stream());
      ::raise(c.signal);
      ::_exit(20);  // the signal was ignored: leave as a run ends at a failure
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    if (c.ignored) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 20) << status;
    } else {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << status;
      EXPECT_EQ(dir.names(), std::vector<std::string>{"out.pdf"});
    }
    EXPECT_EQ(dir.read("out.pdf"), "old");
  }
}

}  // namespace
}  // namespace kavprint
