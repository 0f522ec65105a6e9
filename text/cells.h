// SPDX-License-Identifier: MIT
#ifndef KAV_TEXT_CELLS_H_
#define KAV_TEXT_CELLS_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "text/code_page.h"
#include "text/unicode_width.h"
#include "text/utf8.h"

namespace text {

// The bytes and display cells of one character.
struct CharacterSize {
  std::size_t bytes;
  int cells;
};

// The character that text begins with (text not empty): under UTF-8 a well-formed
// sequence with the cells of its code point, or one byte that begins none, one cell;
// under every other code page one byte, one cell (the double-byte code pages' callers
// keep their own rules for lead and trail bytes).
inline CharacterSize first_character(const CodePage& code_page, std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  if (!code_page.unicode || p[0] < 0x80) return {1, 1};
  const int length = text::utf8_sequence_length(p, text.size());
  if (length == 0) return {1, 1};
  return {static_cast<std::size_t>(length),
          text::code_point_cells(text::utf8_decode(p, length), code_page.narrow_ambiguous)};
}

// The display cells of text: its bytes under a byte-per-cell code page, the cells of its
// clusters under UTF-8 (see text/clusters.h), which add up to those of its characters
// unless the code page measures by clusters.
std::size_t text_cells(const CodePage& code_page, std::string_view text);

// One of the programs' own texts (a message, a usage text, a rule, the date line), given
// as code page 932 bytes, as the code page writes it: its UTF-8 form under UTF-8, the
// bytes as they stand under every other code page.
std::string own_text(const CodePage& code_page, std::string_view cp932);

}  // namespace text

#endif  // KAV_TEXT_CELLS_H_
