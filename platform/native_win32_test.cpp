// SPDX-License-Identifier: MIT
#include "platform/native.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <utility>

namespace platform {
namespace {

namespace fs = std::filesystem;

HANDLE open_for_attributes(const fs::path& path) {
  return ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, 0, nullptr);
}

// Where the identities leave it open (a volume that the system did not tell), the states
// of two open files tell them apart, and never take one file for two.
TEST(FileStateTest, StatesTellTwoFilesApart) {
  std::random_device random;
  const fs::path dir = fs::temp_directory_path() / ("kav-native-" + std::to_string(random()));
  ASSERT_TRUE(fs::create_directory(dir));
  std::ofstream(dir / "first") << "one";
  std::ofstream(dir / "second") << "three";
  std::ofstream(dir / "empty");
  const struct {
    const char* what;
    const char* a;
    const char* b;
    bool one_file;
  } cases[] = {
      {"one file through two handles", "first", "first", true},
      {"two files of different sizes", "first", "second", false},
      {"an empty file and a file with data", "empty", "second", false},
  };
  const FileIdentity unknown{0, 42};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const HANDLE a = open_for_attributes(dir / c.a);
    const HANDLE b = open_for_attributes(dir / c.b);
    ASSERT_NE(a, INVALID_HANDLE_VALUE);
    ASSERT_NE(b, INVALID_HANDLE_VALUE);
    for (const auto& [x, y] : {std::pair{a, b}, std::pair{b, a}}) {
      const std::optional<StatesOfTwo> states = read_states(x, y, file_state_of_handle);
      ASSERT_TRUE(states.has_value());
      EXPECT_EQ(is_one_file(unknown, unknown, &*states), c.one_file);
    }
    ::CloseHandle(a);
    ::CloseHandle(b);
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
}

// The arguments' bytes under each code page: UTF-8 keeps every script, code page 932 (the
// programs' bytes under every other code page) only its own characters. Bytes that hold
// the text go back to the same UTF-16 name, so a path opens the file it names.
TEST(ArgumentBytesTest, FollowTheCodePage) {
  const struct {
    const char* what;
    std::wstring wide;
    int code_page;
    std::string bytes;
    bool round_trip;
  } cases[] = {
      {"Hangul under UTF-8", L"\uB370\uC774\uD130.txt", 65001,
       "\xEB\x8D\xB0\xEC\x9D\xB4\xED\x84\xB0.txt", true},
      {"a character beyond the BMP under UTF-8", L"\xD842\xDFB7.txt", 65001,
       "\xF0\xA0\xAE\xB7.txt", true},
      {"Japanese under UTF-8", L"\u306A\u3044.txt", 65001, "\xE3\x81\xAA\xE3\x81\x84.txt", true},
      {"a lone high surrogate under UTF-8", L"a\xD842" L"b", 65001, "a?b", false},
      {"a lone low surrogate under UTF-8", L"\xDFB7", 65001, "?", false},
      {"Japanese under code page 932", L"\u306A\u3044.txt", 932, "\x82\xC8\x82\xA2.txt", true},
      {"Hangul under code page 932", L"\uB370\uC774\uD130.txt", 932, "???.txt", false},
      {"Japanese under code page 1252", L"\u306A\u3044", 1252, "\x82\xC8\x82\xA2", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const text::CodePage& code_page = text::code_page_by_number(c.code_page);
    EXPECT_EQ(argument_from_wide(c.wide, code_page), c.bytes);
    if (c.round_trip) {
      EXPECT_EQ(wide_from_argument(c.bytes, code_page), c.wide);
    }
  }
}

// A path in argument bytes opens the file it names: under UTF-8 whatever its script, under
// code page 932 only a name that code page holds.
TEST(ArgumentBytesTest, APathOpensTheFileItNames) {
  std::random_device random;
  const fs::path dir = fs::temp_directory_path() / ("kav-names-" + std::to_string(random()));
  ASSERT_TRUE(fs::create_directory(dir));
  const struct {
    const char* what;
    std::wstring name;
    int code_page;
    bool opens;
  } cases[] = {
      {"Hangul under UTF-8", L"\uB370\uC774\uD130.txt", 65001, true},
      {"a character beyond the BMP under UTF-8", L"\xD842\xDFB7.txt", 65001, true},
      {"Japanese under UTF-8", L"\u306A\u3044.txt", 65001, true},
      {"Japanese under code page 932", L"\u306A\u3044.txt", 932, true},
      {"Hangul under code page 932", L"\uB370\uC774\uD130.txt", 932, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(dir / c.name) << "text";
    const text::CodePage& code_page = text::code_page_by_number(c.code_page);
    const std::string path = argument_from_wide((dir / c.name).wstring(), code_page);
    InputFile file;
    EXPECT_EQ(file.open(path, code_page), c.opens);
    EXPECT_EQ(regular_file_at(path, code_page).has_value(), c.opens);
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
}

// The UTF-16 form of UTF-8 text for the console: a malformed byte, and a sequence cut
// short, show as U+FFFD and the text goes on after them.
TEST(WideFromUtf8Test, MalformedBytesShowAsReplacementCharacters) {
  const struct {
    const char* what;
    std::string bytes;
    std::wstring wide;
  } cases[] = {
      {"whole characters", "a\xC3\xA9\xE3\x81\x82\xF0\xA0\xAE\xB7",
       L"a\u00E9\u3042\xD842\xDFB7"},
      {"a lone continuation byte", "a\x80" "b", L"a\xFFFD" L"b"},
      {"a sequence cut short at the end", "a\xE3\x81", L"a\xFFFD"},
      {"a sequence broken off by another byte", "\xE3\x81" "a", L"\xFFFD" L"a"},
      {"code page 932 bytes", "\x82\xA0", L"\xFFFD\xFFFD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(wide_from_utf8(c.bytes), c.wide);
  }
}

}  // namespace
}  // namespace platform
