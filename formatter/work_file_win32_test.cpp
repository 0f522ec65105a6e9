#include <windows.h>

#include <gtest/gtest.h>

#include <io.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "formatter/work_file.h"

namespace kavrile7 {
namespace {

namespace fs = std::filesystem;

class WorkFileTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("kav-work-" + std::to_string(::GetCurrentProcessId()) + "-" +
            testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    name_ = (dir_ / kWorkFileName).string();
  }
  void TearDown() override {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir_, ec)) {
      ::SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    fs::remove_all(dir_, ec);
  }

  static std::string contents(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  static std::string read_back(WorkFile& work) {
    if (!work.rewind()) return "(cannot rewind)";
    char buf[64] = {};
    const int got = ::_read(work.fd(), buf, sizeof buf);
    return std::string(buf, got > 0 ? static_cast<std::size_t>(got) : 0);
  }

  bool only_name_left_is(const std::string& name) const {
    for (const auto& entry : fs::directory_iterator(dir_)) {
      if (entry.path().filename().string() != name) return false;
    }
    return true;
  }

  fs::path dir_;
  std::string name_;
};

TEST_F(WorkFileTest, NameIsFreeOnceTheFileExistsAndNothingRemainsAfterIt) {
  {
    WorkFile work(name_);
    ASSERT_TRUE(work.create({}));
    EXPECT_FALSE(fs::exists(name_));
    ASSERT_EQ(::_write(work.fd(), "abc", 3), 3);
    EXPECT_EQ(read_back(work), "abc");
  }
  EXPECT_TRUE(fs::is_empty(dir_)) << "the work file outlived its run";
}

TEST_F(WorkFileTest, StaleFileIsRemoved) {
  std::ofstream(name_) << "left by an earlier run";
  WorkFile work(name_);
  ASSERT_TRUE(work.create({}));
  EXPECT_FALSE(fs::exists(name_));
  EXPECT_EQ(read_back(work), "");
}

TEST_F(WorkFileTest, RunsAtTheSameTimeEachHaveTheirOwn) {
  WorkFile first(name_);
  WorkFile second(name_);
  ASSERT_TRUE(first.create({}));
  ASSERT_TRUE(second.create({}));
  ASSERT_EQ(::_write(first.fd(), "1", 1), 1);
  ASSERT_EQ(::_write(second.fd(), "2", 1), 1);
  EXPECT_EQ(read_back(first), "1");
  EXPECT_EQ(read_back(second), "2");
}

TEST_F(WorkFileTest, RefusesWhatIsNotAStaleWorkFile) {
  const fs::path target = dir_ / "target";
  const struct {
    const char* what;
    void (*make)(const fs::path& name, const fs::path& target);
    bool target_is_own;
  } cases[] = {
      {"directory", [](const fs::path& n, const fs::path&) { fs::create_directory(n); }, false},
      {"hard link to another file",
       [](const fs::path& n, const fs::path& t) {
         ASSERT_TRUE(::CreateHardLinkW(n.c_str(), t.c_str(), nullptr));
       },
       false},
      {"read-only file",
       [](const fs::path& n, const fs::path& t) {
         fs::rename(t, n);
         ::SetFileAttributesW(n.c_str(), FILE_ATTRIBUTE_READONLY);
       },
       true},
      {"the run's own file", [](const fs::path& n, const fs::path& t) { fs::rename(t, n); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(target) << "keep me";
    c.make(name_, target);
    std::vector<sjis::FileIdentity> own;
    if (std::string(c.what) == "the run's own file") own.push_back(*sjis::regular_file_at(name_));
    WorkFile work(name_);
    EXPECT_FALSE(work.create(own));
    EXPECT_TRUE(fs::exists(name_));
    EXPECT_EQ(contents(c.target_is_own ? fs::path(name_) : target), "keep me");
    ::SetFileAttributesW(fs::path(name_).c_str(), FILE_ATTRIBUTE_NORMAL);
    fs::remove_all(name_);
    fs::remove(target);
  }
}

}  // namespace
}  // namespace kavrile7
