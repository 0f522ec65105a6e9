// SPDX-License-Identifier: MIT
#ifndef KAV_FUZZ_CELL_MODEL_H_
#define KAV_FUZZ_CELL_MODEL_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "formatter/format_file.h"
#include "text/code_page.h"

namespace fuzz {

// The code point given to a byte that begins no well-formed UTF-8 sequence; above every
// real one.
inline constexpr char32_t kNoCodePoint = 0x110000;

// One character as a terminal shows it.
struct ModelCharacter {
  std::size_t bytes = 0;
  int cells = 0;
  char32_t code_point = kNoCodePoint;  // under a byte-per-cell code page, the byte
};

// The character that text (not empty) begins with, decoded as plainly as possible to
// judge the programs' own decoding by. Under UTF-8: a sequence of two to four bytes
// whose continuation bytes are all there and whose value is neither overlong, nor a
// surrogate, nor above U+10FFFF, with the cells text::code_point_cells gives its code
// point; otherwise the first byte alone, one cell. Under every other code page: one
// byte, one cell.
ModelCharacter model_character(const text::CodePage& code_page, std::string_view text);

// The display cells of text, character by character as model_character reads it: their
// cells added up, or under the cluster width setting those of the clusters they make
// (text::CellCounter).
std::size_t model_cells(const text::CodePage& code_page, std::string_view text);

// Under UTF-8, whether a sub-line of width cells that holds a line of text up to p (0 < p
// < text.size()), cells of it, may end there, as the wrap cuts: at the start of a cluster
// (text/clusters.h) that does not fit after them, or inside a cluster wider than width,
// which is cut between its characters. A cut anywhere else would leave a piece of a
// cluster at the end of the sub-line.
bool may_end_at(const text::CodePage& code_page, std::string_view text, std::size_t p,
                std::size_t cells, std::size_t width);

// The vertical bar between the cells of a row as the code page writes it, two cells
// wide: code page 932's double-byte bar, or under UTF-8 U+2502, followed by a space
// where ambiguous characters are one cell.
std::string vertical_bar(const text::CodePage& code_page);

// Splits a row of the ruled table (the header row or a sub-line of a record) into the
// texts of its columns, and stops the fuzzer unless every column is preceded by a
// vertical bar and is exactly its width in cells, zero-width characters after its last
// cell included, and a bar ends the row. The views point into row.
std::vector<std::string_view> split_row(std::string_view row, const kavrile7::ColumnLayout& layout,
                                        const text::CodePage& code_page);

}  // namespace fuzz

#endif  // KAV_FUZZ_CELL_MODEL_H_
