// SPDX-License-Identifier: MIT
#include "text/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace text {
namespace {

// Counts all of bytes as present, so a case cut short by the string's end yields 0.
int length_of(const std::string& bytes) {
  return utf8_sequence_length(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

TEST(Utf8Test, SequenceLengths) {
  // Each case holds a name, the bytes and the expected length of the sequence at their start; a
  // std::string keeps an embedded NUL in its size.
  const struct {
    const char* what;
    std::string bytes;
    int length;
  } cases[] = {
      {"ASCII", "a", 1},
      {"NUL", std::string(1, '\0'), 1},
      {"two bytes", "\xC3\xA9", 2},           // é
      {"three bytes", "\xE3\x81\x82", 3},     // あ
      {"four bytes", "\xF0\xA0\xAE\xB7", 4},  // 𠮷
      {"the last code point", "\xF4\x8F\xBF\xBF", 4},
      {"a continuation byte alone", "\x80", 0},
      {"C0 is always overlong", "\xC0\x80", 0},
      {"C1 is always overlong", "\xC1\xBF", 0},
      {"overlong three bytes", "\xE0\x80\xAF", 0},
      {"overlong four bytes", "\xF0\x80\x80\xAF", 0},
      {"a surrogate", "\xED\xA0\x80", 0},
      {"the last before the surrogates", "\xED\x9F\xBF", 3},
      {"above U+10FFFF", "\xF4\x90\x80\x80", 0},
      {"F5 and up", "\xF5\x80\x80\x80", 0},
      {"FF", "\xFF", 0},
      {"cut short by the end", "\xE3\x81", 0},
      {"cut short by another byte",
       "\xE3\x81"
       "a",
       0},
      {"a lead byte after a lead byte", "\xE3\xE3\x81\x82", 0},
      {"only the first sequence counts", "\xC3\xA9\xC3\xA9", 2},
  };
  for (const auto& c : cases) {
    // Labels any failure with the case's name.
    SCOPED_TRACE(c.what);
    EXPECT_EQ(length_of(c.bytes), c.length);
  }
}

// Every code point encodes to a sequence that is read back whole, as itself.
TEST(Utf8Test, EveryCodePointRoundTrips) {
  // The loop stops because char32_t can hold 0x110000.
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    // Surrogates are skipped because append_utf8 takes none.
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    std::string bytes;
    append_utf8(c, bytes);
    const int length = length_of(bytes);
    // The encoding must read back as one whole sequence: U+00E9 gives C3 A9, length 2 equal to
    // size 2; printing in hex names the failing code point.
    ASSERT_EQ(length, static_cast<int>(bytes.size())) << std::hex << static_cast<unsigned>(c);
    ASSERT_EQ(utf8_decode(reinterpret_cast<const unsigned char*>(bytes.data()), length), c)
        << std::hex << static_cast<unsigned>(c);
  }
}

}  // namespace
}  // namespace text
