// SPDX-License-Identifier: MIT
// What only POSIX stages: the file's mode and link count, symbolic links and FIFOs at
// the name, and many processes creating work files at once.

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "formatter/work_file.h"
#include "formatter/work_file_posix.h"
#include "formatter/work_file_test_support.h"

namespace kavrile7 {
namespace {

namespace fs = std::filesystem;

// Stand-ins for the system's O_TMPFILE, each failing as some system does.
int unnamed_not_supported(const std::string&) {
  errno = EOPNOTSUPP;  // a file system that cannot make a file without a name
  return -1;
}
int unnamed_is_directory(const std::string&) {
  errno = EISDIR;  // a kernel that does not know the flag opened the directory
  return -1;
}
int unnamed_access_denied(const std::string&) {
  errno = EACCES;
  return -1;
}
int unnamed_no_space(const std::string&) {
  errno = ENOSPC;
  return -1;
}

TEST_F(WorkFileTest, FileIsPrivateAndHasNoName) {
  WorkFile work(name_);
  ASSERT_TRUE(work.create({}));
  struct stat st;
  ASSERT_EQ(::fstat(work.fd(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "readable by others";
  EXPECT_EQ(st.st_nlink, 0u);
}

// The name never stands for a run's work file, not even for a moment: another process
// that opened it by name could write into the run's records.
TEST_F(WorkFileTest, NameNeverAppearsWhileFilesAreMade) {
  std::atomic<bool> done{false};
  std::atomic<long> seen{0};
  std::thread watcher([&] {
    struct stat st;
    while (!done.load()) {
      if (::lstat(name_.c_str(), &st) == 0) seen.fetch_add(1);
    }
  });
  for (int i = 0; i < 5000; ++i) {
    WorkFile work(name_);
    ASSERT_TRUE(work.create({}));
  }
  done = true;
  watcher.join();
  EXPECT_EQ(seen.load(), 0) << "a work file was seen at its name";
}

// Many runs creating work files in one directory at once: each of them gets one, although
// the name comes and goes under every look at it.
TEST_F(WorkFileTest, ManyRunsAtOnceAllGetAFile) {
  constexpr int kRuns = 8;
  pid_t children[kRuns];
  for (pid_t& child : children) {
    child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      int failures = 0;
      for (int i = 0; i < 300; ++i) {
        WorkFile work(name_);
        if (!work.create({})) ++failures;
      }
      ::_exit(failures == 0 ? 0 : 1);
    }
  }
  for (const pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a run got no work file";
  }
  EXPECT_FALSE(fs::exists(fs::symlink_status(name_)));
}

// Where no file without a name can be made (EOPNOTSUPP, EISDIR), the work file is made by
// name instead: private, its name gone at once, a stale file at the name removed first,
// and it holds what is written. Any other failure fails the creation, leaving no name.
TEST_F(WorkFileTest, NamedFileWhereNoneWithoutANameCanBeMade) {
  const struct {
    const char* what;
    posix_work_file::OpenUnnamed open_unnamed;
    bool created;
  } cases[] = {
      {"EOPNOTSUPP", unnamed_not_supported, true},
      {"EISDIR", unnamed_is_directory, true},
      {"EACCES", unnamed_access_denied, false},
      {"ENOSPC", unnamed_no_space, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(name_) << "stale";
    const int fd = posix_work_file::create(name_, {}, c.open_unnamed);
    EXPECT_EQ(fd >= 0, c.created);
    EXPECT_FALSE(fs::exists(fs::symlink_status(name_))) << "a name is left";
    if (fd < 0) continue;
    struct stat st;
    ASSERT_EQ(::fstat(fd, &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "readable by others";
    EXPECT_EQ(st.st_nlink, 0u);
    EXPECT_EQ(st.st_size, 0);
    ASSERT_EQ(::write(fd, "records", 7), 7);
    char back[8] = {};
    EXPECT_EQ(::pread(fd, back, sizeof back, 0), 7);
    EXPECT_STREQ(back, "records");
    ::close(fd);
  }
}

TEST_F(WorkFileTest, RefusesLinksAndFifos) {
  const fs::path target = dir_ / "target";
  const struct {
    const char* what;
    void (*make)(const fs::path& name, const fs::path& target);
  } cases[] = {
      {"symbolic link to a file",
       [](const fs::path& n, const fs::path& t) { fs::create_symlink(t, n); }},
      {"dangling symbolic link",
       [](const fs::path& n, const fs::path& t) { fs::create_symlink(t.string() + ".new", n); }},
      {"FIFO", [](const fs::path& n, const fs::path&) { ::mkfifo(n.c_str(), 0644); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(target) << "keep me";
    c.make(name_, target);
    WorkFile work(name_);
    EXPECT_FALSE(work.create({}));
    EXPECT_TRUE(fs::exists(fs::symlink_status(name_)));
    EXPECT_EQ(contents(target), "keep me");
    EXPECT_FALSE(fs::exists(target.string() + ".new"));
    fs::remove_all(name_);
  }
}

}  // namespace
}  // namespace kavrile7
