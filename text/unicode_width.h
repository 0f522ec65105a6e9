// SPDX-License-Identifier: MIT
#ifndef KAV_TEXT_UNICODE_WIDTH_H_
#define KAV_TEXT_UNICODE_WIDTH_H_

#include <cstdint>

namespace text {
namespace width_table {
#include "text/unicode_width_table.inc"
}  // namespace width_table

// The class of code point c (at most U+10FFFF) in the table: 0 one cell, 1 none, 2 two
// cells, 3 ambiguous (two cells or one, by the setting).
constexpr unsigned width_class(char32_t c) {
  const std::uint8_t row = width_table::kWidthBlocks[c >> 8];
  const unsigned index = c & 0xFF;
  return (width_table::kWidthRows[row][index >> 2] >> (2 * (index & 3))) & 3u;
}

// The cells of each class, with ambiguous characters two cells ([0]) or one ([1]).
inline constexpr std::uint8_t kCellsOfClass[2][4] = {{1, 0, 2, 2}, {1, 0, 2, 1}};

// The display cells of code point c (at most U+10FFFF), from the Unicode Character
// Database (see gen_width_table.cpp): 0 for combining and enclosing marks, format
// characters (but U+00AD) and the Hangul jamo U+1160..U+11FF; 2 for East Asian Width W
// and F, and for A (ambiguous) unless narrow_ambiguous; 1 for everything else, control
// characters included. Inline: the wrap of every cell asks it for each character.
inline int code_point_cells(char32_t c, bool narrow_ambiguous) {
  if (c < 0x7F) return 1;  // ASCII, the most common by far
  if (c > 0x10FFFF) return 1;
  return kCellsOfClass[narrow_ambiguous ? 1 : 0][width_class(c)];
}

// The version of the Unicode Character Database that the widths come from, "15.0.0".
inline const char* unicode_version() { return width_table::kUnicodeVersion; }

}  // namespace text

#endif  // KAV_TEXT_UNICODE_WIDTH_H_
