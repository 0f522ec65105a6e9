#include "formatter/work_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace kavrile7 {
namespace {

namespace fs = std::filesystem;

class WorkFileTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "kav-work-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    name_ = (dir_ / kWorkFileName).string();
  }
  void TearDown() override { fs::remove_all(dir_); }

  static std::string contents(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  static std::string read_back(const WorkFile& work) {
    char buf[64] = {};
    const ssize_t got = ::pread(work.fd(), buf, sizeof buf, 0);
    return std::string(buf, got > 0 ? static_cast<std::size_t>(got) : 0);
  }

  fs::path dir_;
  std::string name_;
};

TEST_F(WorkFileTest, NameIsGoneOnceTheFileExists) {
  WorkFile work(name_);
  ASSERT_TRUE(work.create({}));
  EXPECT_FALSE(fs::exists(fs::symlink_status(name_)));
  struct stat st;
  ASSERT_EQ(::fstat(work.fd(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "readable by others";
  EXPECT_EQ(st.st_nlink, 0u);
  ASSERT_EQ(::write(work.fd(), "abc", 3), 3);
  ASSERT_TRUE(work.rewind());
  char buf[8] = {};
  EXPECT_EQ(::read(work.fd(), buf, sizeof buf), 3);
  EXPECT_EQ(std::string(buf), "abc");
}

TEST_F(WorkFileTest, StaleFileIsRemoved) {
  std::ofstream(name_) << "left by an earlier run";
  WorkFile work(name_);
  ASSERT_TRUE(work.create({}));
  EXPECT_FALSE(fs::exists(fs::symlink_status(name_)));
  EXPECT_EQ(read_back(work), "");
}

// Two runs in one directory at the same time: each has a file of its own.
TEST_F(WorkFileTest, RunsAtTheSameTimeEachHaveTheirOwn) {
  WorkFile first(name_);
  WorkFile second(name_);
  ASSERT_TRUE(first.create({}));
  ASSERT_TRUE(second.create({}));
  ASSERT_EQ(::write(first.fd(), "1", 1), 1);
  ASSERT_EQ(::write(second.fd(), "2", 1), 1);
  EXPECT_EQ(read_back(first), "1");
  EXPECT_EQ(read_back(second), "2");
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

TEST_F(WorkFileTest, RefusesWhatIsNotAStaleWorkFile) {
  const fs::path target = dir_ / "target";
  const struct {
    const char* what;
    void (*make)(const fs::path& name, const fs::path& target);
    bool target_is_own;
  } cases[] = {
      {"symbolic link to a file",
       [](const fs::path& n, const fs::path& t) { fs::create_symlink(t, n); }, false},
      {"dangling symbolic link",
       [](const fs::path& n, const fs::path& t) { fs::create_symlink(t.string() + ".new", n); },
       false},
      {"directory", [](const fs::path& n, const fs::path&) { fs::create_directory(n); }, false},
      {"FIFO", [](const fs::path& n, const fs::path&) { ::mkfifo(n.c_str(), 0644); }, false},
      {"hard link to another file",
       [](const fs::path& n, const fs::path& t) { fs::create_hard_link(t, n); }, false},
      // One of the run's own files, given by this name: the only link it has.
      {"the run's own file",
       [](const fs::path& n, const fs::path& t) { fs::rename(t, n); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(target) << "keep me";
    c.make(name_, target);
    std::vector<sjis::FileIdentity> own;
    if (c.target_is_own) own.push_back(*sjis::regular_file_at(name_));
    WorkFile work(name_);
    EXPECT_FALSE(work.create(own));
    EXPECT_TRUE(fs::exists(fs::symlink_status(name_)));
    EXPECT_EQ(contents(c.target_is_own ? fs::path(name_) : target), "keep me");
    EXPECT_FALSE(fs::exists(target.string() + ".new"));
    fs::remove_all(name_);
    fs::remove(target);
  }
}

}  // namespace
}  // namespace kavrile7
