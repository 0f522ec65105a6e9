#include "platform/native.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace platform {
namespace {

namespace fs = std::filesystem;

HANDLE open_for_attributes(const fs::path& path) {
  return ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, 0, nullptr);
}

// may_be_one_file tells two files apart by their state where their identities cannot
// (a volume that the system did not tell), and never takes one file for two.
TEST(MayBeOneFileTest, TwoFilesDifferOneFileNever) {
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
    bool may_be_one;
  } cases[] = {
      {"one file through two handles", "first", "first", true},
      {"two files of different sizes", "first", "second", false},
      {"an empty file and a file with data", "empty", "second", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const HANDLE a = open_for_attributes(dir / c.a);
    const HANDLE b = open_for_attributes(dir / c.b);
    ASSERT_NE(a, INVALID_HANDLE_VALUE);
    ASSERT_NE(b, INVALID_HANDLE_VALUE);
    EXPECT_EQ(may_be_one_file(a, b), c.may_be_one);
    EXPECT_EQ(may_be_one_file(b, a), c.may_be_one);
    ::CloseHandle(a);
    ::CloseHandle(b);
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
