// SPDX-License-Identifier: MIT
#include "platform/file_identity.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "platform/byte_io.h"

namespace platform {
namespace {

FileState state_of_size(std::uint64_t size) {
  FileState state;
  state.modified = 1000;
  state.size = size;
  state.links = 1;
  return state;
}

// The one check of both programs. Indexes on two known volumes decide alone; a volume of
// 0 is one that the system did not tell, and then the states read from b, a and b again
// decide: two files only when a differed from b while b held still.
TEST(IsOneFileTest, IdentitiesThenStatesDecide) {
  const FileState small = state_of_size(3);
  const FileState large = state_of_size(5);
  FileState touched = small;
  touched.accessed = 7;
  const StatesOfTwo same{small, small, small};
  const StatesOfTwo a_differs{small, large, small};
  const StatesOfTwo b_moved{small, large, large};
  const StatesOfTwo access_differs{small, touched, small};
  const struct {
    const char* what;
    FileIdentity a;
    FileIdentity b;
    const StatesOfTwo* states;
    bool one_file;
  } cases[] = {
      {"same index, same volume", {7, 42}, {7, 42}, nullptr, true},
      {"same index, same volume, states differ", {7, 42}, {7, 42}, &a_differs, true},
      {"same index, two volumes", {7, 42}, {8, 42}, nullptr, false},
      {"same index, two volumes, same states", {7, 42}, {8, 42}, &same, false},
      {"two indexes, same volume", {7, 42}, {7, 43}, &same, false},
      {"two indexes, a volume unknown", {0, 42}, {7, 43}, &same, false},
      {"first volume unknown, no states", {0, 42}, {8, 42}, nullptr, true},
      {"second volume unknown, no states", {7, 42}, {0, 42}, nullptr, true},
      {"both volumes unknown, no states", {0, 42}, {0, 42}, nullptr, true},
      {"volume unknown, same states", {0, 42}, {0, 42}, &same, true},
      {"first volume unknown, sizes differ", {0, 42}, {8, 42}, &a_differs, false},
      {"second volume unknown, sizes differ", {7, 42}, {0, 42}, &a_differs, false},
      {"volume unknown, access times differ", {0, 42}, {0, 42}, &access_differs, false},
      {"volume unknown, b changed while read", {0, 42}, {0, 42}, &b_moved, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(is_one_file(c.a, c.b, c.states), c.one_file);
  }
}

// Two open files through the system: one file opened twice is one, two files of the same
// size are two, and a file is never one with something that is no regular file.
TEST(IsOneFileTest, OpenFiles) {
  std::random_device random;
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("kav-identity-" + std::to_string(random()));
  ASSERT_TRUE(std::filesystem::create_directory(dir));
  std::ofstream(dir / "first") << "one";
  std::ofstream(dir / "second") << "two";
  const text::CodePage& cp = text::code_page_by_number(932);
  {
    InputFile first;
    InputFile again;
    InputFile second;
    ASSERT_TRUE(first.open((dir / "first").string(), cp));
    ASSERT_TRUE(again.open((dir / "first").string(), cp));
    ASSERT_TRUE(second.open((dir / "second").string(), cp));
    EXPECT_TRUE(one_file_open_at(first.fd(), again.fd()));
    EXPECT_FALSE(one_file_open_at(first.fd(), second.fd()));
    EXPECT_FALSE(one_file_open_at(first.fd(), -1));
    const FdSink sink(again.fd());
    EXPECT_TRUE(sink.lands_in_file_open_at(first.fd()));
    EXPECT_FALSE(sink.lands_in_file_open_at(second.fd()));
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

}  // namespace
}  // namespace platform
