// SPDX-License-Identifier: MIT
// What only Windows stages: a read-only file, which Windows keeps from being deleted; the
// names that the rename gives a work file; another run holding the name.

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "formatter/work_file.h"
#include "formatter/work_file_test_support.h"

namespace kavrile7 {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using std::chrono::steady_clock;

TEST_F(WorkFileTest, ReadOnlyFileIsLeftAsItIs) {
  std::ofstream(name_) << "read-only";
  ASSERT_TRUE(::SetFileAttributesW(std::filesystem::path(name_).c_str(), FILE_ATTRIBUTE_READONLY));
  WorkFile work(name_);
  EXPECT_FALSE(work.create({}));
  EXPECT_EQ(contents(name_), "read-only");
  ::SetFileAttributesW(std::filesystem::path(name_).c_str(), FILE_ATTRIBUTE_NORMAL);
}

// The names in the directory that the rename gives a work file.
std::vector<fs::path> renamed_work_files(const fs::path& dir) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().filename().string().starts_with(std::string(kWorkFileName) + ".")) {
      found.push_back(entry.path());
    }
  }
  return found;
}

// Work files left at the names the rename gives (the name, a dot, digits, a dot, digits)
// by runs that the system could not end are removed; anything else stays.
TEST_F(WorkFileTest, LeftoversOfRunsThatDidNotEndAreRemoved) {
  const std::string work = kWorkFileName;
  const fs::path target = dir_ / "target";
  std::ofstream(target) << "keep me";
  const struct {
    std::string name;
    bool removed;
    bool directory = false;
    bool hard_link = false;
  } cases[] = {
      {work + ".32.2043631", true},
      {work + ".1.2", true},
      {work + ".32", false},
      {work + ".x.1", false},
      {work + ".1.2.3", false},
      {work + ".1.2x", false},
      {work + ".1.", false},
      {work + "..1", false},
      {"other.1.2", false},
      {work + ".3.4", false, true},
      {work + ".5.6", false, false, true},
  };
  for (const auto& c : cases) {
    const fs::path path = dir_ / c.name;
    if (c.directory) {
      fs::create_directory(path);
      std::ofstream(path / "inside") << "kept";
    } else if (c.hard_link) {
      fs::create_hard_link(target, path);
    } else {
      std::ofstream(path) << "left behind";
    }
  }
  // One of the run's own files, which only the run's identities tell.
  const fs::path own = dir_ / (work + ".7.8");
  std::ofstream(own) << "own";

  WorkFile work_file(name_);
  ASSERT_TRUE(
      work_file.create({*platform::regular_file_at(own.string(), text::code_page_by_number(932))}));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fs::exists(fs::symlink_status(dir_ / c.name)), !c.removed);
  }
  EXPECT_EQ(contents(dir_ / (work + ".3.4") / "inside"), "kept");
  EXPECT_EQ(contents(target), "keep me");
  EXPECT_EQ(contents(own), "own");
}

// The work file of a run still going cannot be opened by another (no sharing): another
// run's removal of leftovers passes it by, and the run keeps its file.
TEST_F(WorkFileTest, TheFileOfARunStillGoingStays) {
  WorkFile first(name_);
  ASSERT_TRUE(first.create({}));
  ASSERT_TRUE(write_through(first, "first"));
  const std::vector<fs::path> held = renamed_work_files(dir_);  // none where names go at once
  for (const fs::path& path : held) {
    const DWORD accesses[] = {GENERIC_READ, GENERIC_WRITE, DELETE};
    for (const DWORD access : accesses) {
      SCOPED_TRACE(access);
      const HANDLE other = ::CreateFileW(path.c_str(), access,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                         nullptr, OPEN_EXISTING, 0, nullptr);
      EXPECT_EQ(other, INVALID_HANDLE_VALUE) << "another handle opened the work file";
      EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
      if (other != INVALID_HANDLE_VALUE) ::CloseHandle(other);
    }
  }
  {
    WorkFile second(name_);
    ASSERT_TRUE(second.create({}));
  }
  for (const fs::path& path : held) EXPECT_TRUE(fs::exists(path)) << path;
  EXPECT_EQ(read_back(first), "first");
}

// Another run holds the name between its creation of the file and the freeing of its
// name (held here by a handle that shares nothing, as a run's does). The run waits for
// the name a few seconds before it gives up, and never touches the other run's file.
TEST_F(WorkFileTest, WaitsWhileAnotherRunHoldsTheName) {
  const struct {
    const char* what;
    milliseconds held_for;  // 0: until create() returns
    bool created;
    milliseconds waits_at_least;
  } cases[] = {
      {"held for a second", milliseconds(1000), true, milliseconds(900)},
      {"held throughout", milliseconds(0), false, milliseconds(2000)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const HANDLE holder = ::CreateFileW(fs::path(name_).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                                        0, nullptr, CREATE_NEW, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    std::thread release;
    if (c.held_for.count() > 0) {
      release = std::thread([&] {
        std::this_thread::sleep_for(c.held_for);
        ::CloseHandle(holder);
      });
    }
    const auto start = steady_clock::now();
    bool created;
    {
      WorkFile work(name_);
      created = work.create({});
    }
    const auto waited = steady_clock::now() - start;
    if (release.joinable()) {
      release.join();
    } else {
      EXPECT_TRUE(fs::exists(name_)) << "the other run's file was touched";
      ::CloseHandle(holder);
    }
    EXPECT_EQ(created, c.created);
    EXPECT_GE(waited, c.waits_at_least);
    EXPECT_LT(waited, std::chrono::seconds(30));
    EXPECT_TRUE(fs::is_empty(dir_));
  }
}

}  // namespace
}  // namespace kavrile7
