// SPDX-License-Identifier: MIT
#include "platform/input_text.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/text_stream.h"

namespace platform {
namespace {

using namespace std::string_literals;

// Drains the source one get() at a time until a negative value, then reports through error, when
// given, whether the reader met a failure.
std::string read_all(ByteSource& source, bool* error = nullptr) {
  ByteReader reader(source, FileMode::Binary, 5);
  std::string out;
  for (int c; (c = reader.get()) >= 0;) out.push_back(static_cast<char>(c));
  if (error != nullptr) *error = reader.error();
  return out;
}

// The one-byte and empty cases reach decide's early break with fewer than two bytes and are then
// served as Bytes, unchanged.
TEST(Utf16SourceTest, ReadsUtf16AsUtf8UnderUtf8Only) {
  const struct {
    const char* what;
    std::string in;
    bool utf8;
    std::string out;
  } cases[] = {
      {"little-endian", "\xFF\xFE" "a\0\x42\x30\r\0\n\0"s, true, "\xEF\xBB\xBF" "a\xE3\x81\x82\r\n"},
      {"big-endian", "\xFE\xFF\0a\x30\x42"s, true, "\xEF\xBB\xBF" "a\xE3\x81\x82"},
      {"an odd byte at the end", "\xFF\xFE" "a\0b"s, true, "\xEF\xBB\xBF" "a\xEF\xBF\xBD"},
      {"the mark alone", "\xFF\xFE", true, "\xEF\xBB\xBF"},
      {"no mark: as it stands", "ab\xFF\xFE", true, "ab\xFF\xFE"},
      {"one byte", "\xFF", true, "\xFF"},
      {"empty", "", true, ""},
      {"UTF-8 with its mark", "\xEF\xBB\xBF" "a", true, "\xEF\xBB\xBF" "a"},
      {"another code page: as it stands", "\xFF\xFE" "a\0"s, false, "\xFF\xFE" "a\0"s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // At size 1, decide gathers the two mark bytes over two reads. At size 3, UTF-16 units fall
    // across decode calls. At 4096, each read comes whole.
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{3}, std::size_t{4096}}) {
      SCOPED_TRACE(chunk);
      StringSource inner(c.in, chunk);
      Utf16Source source(inner, c.utf8);
      // Starts true so that EXPECT_FALSE passes only when read_all actually writes the flag.
      bool error = true;
      EXPECT_EQ(read_all(source, &error), c.out);
      EXPECT_FALSE(error);
    }
  }
}

TEST(Utf16SourceTest, ReadErrorsAreReported) {
  for (const std::size_t fail_after : {std::size_t{0}, std::size_t{1}, std::size_t{5}}) {
    SCOPED_TRACE(fail_after);
    StringSource inner("\xFF\xFE" "a\0b\0c\0"s, 1, fail_after);
    Utf16Source source(inner, true);
    // Starts false, the reverse of the test above, so EXPECT_TRUE passes only when read_all sets
    // it.
    bool error = false;
    read_all(source, &error);
    EXPECT_TRUE(error);
  }
}

}  // namespace
}  // namespace platform
