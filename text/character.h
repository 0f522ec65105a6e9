// SPDX-License-Identifier: MIT
#ifndef KAV_TEXT_CHARACTER_H_
#define KAV_TEXT_CHARACTER_H_

#include <cstddef>
#include <string_view>

#include "text/code_page.h"

namespace text {

// What a character's bytes stand for when they stand for no character of the code page.
inline constexpr char32_t kNoCodePoint = 0xFFFFFFFF;

// One character of a text, as the code page reads it: its bytes, its display cells and
// its code point.
struct Character {
  std::size_t bytes;
  int cells;
  char32_t code_point;  // kNoCodePoint when the bytes decode to nothing
};

// The character that text begins with (text not empty), with the cells that the
// programs give it (see first_character in text/cells.h):
// - UTF-8: a well-formed sequence with its code point; a byte that begins none is one
//   byte, one cell, no code point.
// - a double-byte code page: a lead byte followed by a trail byte is one character of two
//   bytes and two cells; any other byte one byte, one cell. Code page 932 gives the code
//   points of its characters (a double-byte pair that it does not map has none); the
//   other double-byte pages give the code points of ASCII bytes only.
// - code page 1252: one byte, one cell, its code point in Windows' Western table (the
//   five bytes that table leaves out have none).
Character decode_character(const CodePage& code_page, std::string_view text);

}  // namespace text

#endif  // KAV_TEXT_CHARACTER_H_
