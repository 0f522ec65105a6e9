// SPDX-License-Identifier: MIT
// The work file's promises on every platform; work_file_posix_test.cpp and
// work_file_win32_test.cpp hold what only one platform can stage.

#include "formatter/work_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "formatter/work_file_test_support.h"

namespace kavrile7 {
namespace {

namespace fs = std::filesystem;

TEST_F(WorkFileTest, NameIsFreeOnceTheFileExistsAndNothingRemainsAfterIt) {
  {
    WorkFile work(name_);
    ASSERT_TRUE(work.create({}));
    EXPECT_FALSE(fs::exists(fs::symlink_status(name_)));
    EXPECT_TRUE(write_through(work, "abc"));
    EXPECT_EQ(read_back(work), "abc");
  }
  EXPECT_TRUE(fs::is_empty(dir_)) << "the work file outlived its run";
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
  EXPECT_TRUE(write_through(first, "1"));
  EXPECT_TRUE(write_through(second, "2"));
  EXPECT_EQ(read_back(first), "1");
  EXPECT_EQ(read_back(second), "2");
}

TEST_F(WorkFileTest, RefusesWhatIsNotAStaleWorkFile) {
  const fs::path target = dir_ / "target";
  const struct {
    const char* what;
    void (*make)(const fs::path& name, const fs::path& target);
    bool name_is_the_target;  // the target file stands at the name itself
  } cases[] = {
      {"directory", [](const fs::path& n, const fs::path&) { fs::create_directory(n); }, false},
      {"hard link to another file",
       [](const fs::path& n, const fs::path& t) { fs::create_hard_link(t, n); }, false},
      // One of the run's own files, given by this name: the only link it has.
      {"the run's own file", [](const fs::path& n, const fs::path& t) { fs::rename(t, n); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(target) << "keep me";
    c.make(name_, target);
    std::vector<platform::FileIdentity> own;
    if (c.name_is_the_target) {
      own.push_back(*platform::regular_file_at(name_, text::code_page_by_number(932)));
    }
    WorkFile work(name_);
    EXPECT_FALSE(work.create(own));
    EXPECT_TRUE(fs::exists(fs::symlink_status(name_)));
    EXPECT_EQ(contents(c.name_is_the_target ? fs::path(name_) : target), "keep me");
    fs::remove_all(name_);
    fs::remove(target);
  }
}

}  // namespace
}  // namespace kavrile7
