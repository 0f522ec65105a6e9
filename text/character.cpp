// SPDX-License-Identifier: MIT
#include "text/character.h"

#include "text/cells.h"
#include "text/cp932_unicode.h"
#include "text/utf8.h"

namespace text {
namespace {

// Code page 1252's bytes 80-9F; 0 where the table leaves a byte out. A0-FF are Latin-1.
constexpr char16_t kWestern80[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Bytes below 80 and from A0 on are their own code points (ASCII and Latin-1); 80-9F come from the
// table, whose gaps give kNoCodePoint.
char32_t western_code_point(unsigned char b) {
  if (b < 0x80 || b >= 0xA0) return b;
  const char16_t c = kWestern80[b - 0x80];
  return c != 0 ? c : kNoCodePoint;
}

}  // namespace

Character decode_character(const CodePage& code_page, std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  if (code_page.unicode) {
    const CharacterSize size = first_character(code_page, text);
    // first_character gives one byte and one cell for a broken sequence too; this check keeps
    // utf8_decode off such a byte and gives it no code point.
    if (p[0] >= 0x80 && utf8_sequence_length(p, text.size()) == 0) return {1, 1, kNoCodePoint};
    return {size.bytes, size.cells, utf8_decode(p, static_cast<int>(size.bytes))};
  }
  if (!code_page.double_byte) return {1, 1, western_code_point(p[0])};
  // A lead byte at the end of the text or before a byte that cannot trail (8E then a newline, say)
  // is no pair and falls through as one byte.
  if ((code_page.sets[p[0]] & kLead) && text.size() >= 2 && (code_page.sets[p[1]] & kTrail)) {
    char32_t c = kNoCodePoint;
    if (code_page.number == 932) {
      c = cp932_code_point(p[0], p[1]);
      // A pair that cp932_code_point returns 0 for, such as 85 40, keeps its two bytes and two
      // cells but gets no code point.
      if (c == 0) c = kNoCodePoint;
    }
    return {2, 2, c};
  }
  if (p[0] < 0x80) return {1, 1, p[0]};
  if (code_page.number == 932) {
    // A single byte of 80 or more, looked up with a trail of 0: B1 gives the half-width ｱ, FF
    // gives 0 and so kNoCodePoint.
    const char32_t c = cp932_code_point(p[0], 0);
    return {1, 1, c != 0 ? c : kNoCodePoint};
  }
  // Other double-byte code pages give code points to ASCII bytes only, which returned above.
  return {1, 1, kNoCodePoint};
}

}  // namespace text
