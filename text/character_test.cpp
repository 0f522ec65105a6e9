// SPDX-License-Identifier: MIT
#include "text/character.h"

#include <gtest/gtest.h>

#include <string>

#include "text/cells.h"
#include "text/test_bytes.h"

namespace text {
namespace {

// Each case decodes its bytes under one code page and ambiguous-width setting and checks bytes,
// cells and code point together; the broken cases (a cut sequence, a lone lead byte) show that
// decoding still moves on by one byte with no code point.
TEST(CharacterTest, FirstCharacterUnderEachCodePage) {
  const struct {
    const char* what;
    long code_page;
    bool narrow;
    std::string bytes;
    Character expected;
  } cases[] = {
      {"932 ASCII", 932, false, "A", {1, 1, U'A'}},
      {"932 kanji", 932, false, "\x8E\x52", {2, 2, U'山'}},
      {"932 box drawing", 932, false, "\x84\xA0", {2, 2, U'│'}},
      {"932 half-width kana", 932, false, "\xB1", {1, 1, U'ｱ'}},
      {"932 pair it does not map", 932, false, "\x85\x40", {2, 2, kNoCodePoint}},
      {"932 lead byte at the end", 932, false, "\x8E", {1, 1, kNoCodePoint}},
      {"932 lead byte before a control", 932, false, "\x8E\n", {1, 1, kNoCodePoint}},
      {"932 byte of no character", 932, false, "\xFF", {1, 1, kNoCodePoint}},
      {"932 control byte", 932, false, "\x0C", {1, 1, U'\f'}},
      {"65001 kanji", 65001, false, "\xE5\xB1\xB1", {3, 2, U'山'}},
      {"65001 combining mark", 65001, false, "\xCC\x81", {2, 0, U'\u0301'}},
      {"65001 box drawing, wide", 65001, false, "\xE2\x94\x82", {3, 2, U'│'}},
      {"65001 box drawing, narrow", 65001, true, "\xE2\x94\x82", {3, 1, U'│'}},
      {"65001 emoji", 65001, false, "\xF0\x9F\x8D\xA3", {4, 2, U'🍣'}},
      {"65001 continuation byte", 65001, false, "\x80\x80", {1, 1, kNoCodePoint}},
      {"65001 cut short", 65001, false, "\xE5\xB1", {1, 1, kNoCodePoint}},
      {"936 pair", 936, false, "\xC4\xE3", {2, 2, kNoCodePoint}},
      {"936 ASCII", 936, false, "a", {1, 1, U'a'}},
      {"1252 euro", 1252, false, "\x80", {1, 1, U'€'}},
      {"1252 e acute", 1252, false, "\xE9", {1, 1, U'é'}},
      {"1252 byte it leaves out", 1252, false, "\x81", {1, 1, kNoCodePoint}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The narrow flag matters only where cells depend on it, as for box drawing under 65001, which
    // takes 2 cells wide and 1 narrow.
    const Character got = decode_character(code_page_by_number(c.code_page, c.narrow), c.bytes);
    EXPECT_EQ(got.bytes, c.expected.bytes);
    EXPECT_EQ(got.cells, c.expected.cells);
    EXPECT_EQ(got.code_point, c.expected.code_point);
  }
}

// Read character by character, any bytes take as many cells as text_cells gives them
// under UTF-8 and as bytes under code page 932: one definition of a cell.
TEST(CharacterTest, CellsAddUpToTheTextCells) {
  // Bytes of whole and broken sequences of every length, lead and trail bytes of 932.
  constexpr unsigned char kAlphabet[] = {0x41, 0x0A, 0xE3, 0x81, 0x82, 0xCC, 0xF0, 0x9F, 0x8D,
                                         0xA3, 0xE2, 0x94, 0x8E, 0x52, 0xB1, 0xFF, 0xC3, 0xA9};
  TestBytes random(21);
  for (int round = 0; round < 5000; ++round) {
    // The alphabet mixes whole and cut UTF-8 sequences with 932 lead and trail bytes, so random
    // texts reach the broken-input paths of both decoders.
    const std::string bytes = random.draw(kAlphabet, 40);
    // Each text is measured under both code pages and both ambiguous-width settings, four checks
    // per round.
    for (const long number : {932L, 65001L}) {
      for (const bool narrow : {false, true}) {
        const CodePage& code_page = code_page_by_number(number, narrow);
        std::string_view rest = bytes;
        std::size_t cells = 0;
        // The two asserts show that each step takes at least one byte and never runs past the end,
        // so the walk always ends.
        while (!rest.empty()) {
          const Character c = decode_character(code_page, rest);
          ASSERT_GE(c.bytes, 1u);
          ASSERT_LE(c.bytes, rest.size());
          cells += static_cast<std::size_t>(c.cells);
          rest.remove_prefix(c.bytes);
        }
        // ASSERT stops at the first mismatch, and the code page number goes into the failure
        // message.
        ASSERT_EQ(cells, text_cells(code_page, bytes)) << number;
      }
    }
  }
}

}  // namespace
}  // namespace text
