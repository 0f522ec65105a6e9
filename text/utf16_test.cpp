// SPDX-License-Identifier: MIT
#include "text/utf16.h"

#include <gtest/gtest.h>

#include <string>

namespace text {
namespace {

// The UTF-8 bytes of U+FFFD.
const std::string kReplacement = "\xEF\xBF\xBD";

// The UTF-8 of UTF-16 bytes, decoded whole and in pieces of every size: the same.
std::string decode(const std::string& bytes, bool big_endian) {
  // The whole decoding is the reference. Pieces of 1 to 4 bytes cut code units and surrogate pairs
  // at every offset, which carries held_byte_ and high_ across calls.
  std::string whole;
  Utf16Decoder decoder(big_endian);
  decoder.decode(bytes, whole);
  decoder.finish(whole);
  for (std::size_t piece = 1; piece <= 4; ++piece) {
    std::string cut;
    Utf16Decoder cut_decoder(big_endian);
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
      cut_decoder.decode(std::string_view(bytes).substr(at, piece), cut);
    }
    cut_decoder.finish(cut);
    // EXPECT, so a piece size that differs is reported and whole is still returned for the
    // caller's own check.
    EXPECT_EQ(cut, whole) << "pieces of " << piece;
  }
  return whole;
}

TEST(Utf16DecoderTest, CodeUnitsAndPairs) {
  using namespace std::string_literals;
  const struct {
    const char* what;
    std::string little;  // UTF-16LE; the same units big-endian must give the same
    std::string utf8;
  } cases[] = {
      {"ASCII, a line end, NUL", "a\0\r\0\n\0\0\0"s, "a\r\n\0"s},
      {"the byte order mark", "\xFF\xFE" "A\0"s, "\xEF\xBB\xBF" "A"},
      {"kanji and kana: 山あｶ", "\x71\x5C\x42\x30\x76\xFF"s, "\xE5\xB1\xB1\xE3\x81\x82\xEF\xBD\xB6"},
      {"a surrogate pair: U+20BB7", "\x42\xD8\xB7\xDF"s, "\xF0\xA0\xAE\xB7"},
      {"a high surrogate before a letter", "\x42\xD8" "a\0"s, kReplacement + "a"},
      {"two high surrogates, then a low one", "\x42\xD8\x42\xD8\xB7\xDF"s,
       kReplacement + "\xF0\xA0\xAE\xB7"},
      {"a low surrogate alone", "\xB7\xDF" "a\0"s, kReplacement + "a"},
      {"a high surrogate at the end", "a\0\x42\xD8"s, "a" + kReplacement},
      {"an odd byte at the end", "a\0b"s, "a" + kReplacement},
      {"a high surrogate and an odd byte", "\x42\xD8x"s, kReplacement + kReplacement},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(decode(c.little, false), c.utf8);
    std::string big = c.little;
    // Swapping each pair of bytes gives the big-endian form. The test i + 1 < size stops before an
    // odd last byte, so the odd-byte cases still end with one lone byte.
    for (std::size_t i = 0; i + 1 < big.size(); i += 2) std::swap(big[i], big[i + 1]);
    EXPECT_EQ(decode(big, true), c.utf8);
  }
}

}  // namespace
}  // namespace text
