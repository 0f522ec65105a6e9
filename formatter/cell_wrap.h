// SPDX-License-Identifier: MIT
#ifndef KAV_FORMATTER_CELL_WRAP_H_
#define KAV_FORMATTER_CELL_WRAP_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "text/code_page.h"

// How a column text is cut into the sub-lines of its cell: by bytes under a byte-per-cell
// code page, by display cells under UTF-8. No character is ever cut in two.
namespace kavrile7 {

// Appends text to out so that no double-byte character straddles two sub-lines of width
// bytes: where a byte that the classifier would class Lead (a lead byte, or a byte that
// leaves an open character open) would be the last byte of a sub-line, a space goes in
// front of it. inside tells whether a character is open before the text and after it, so
// that it carries from one column of a record to the next. out may already hold earlier
// sub-lines of the same cell. Precondition: width >= 1.
void protect_wrap_points(std::string_view text, int width, const text::CodePage& code_page,
                         bool& inside, std::string& out);

// One sub-line of a column text wrapped by cells: its bytes end at end in the text (it
// begins where the one before it ends), and it takes cells of the column's width; the
// rest of the width is half-width spaces.
struct SubLine {
  std::size_t end;
  // An int, as the widths are. Two members of one size made GCC carry the wrap loop's
  // position and cells together in a vector register, which made a UTF-8 listing a third
  // slower.
  int cells;
};

// The wrap of a column text under UTF-8, by display cells: sub_lines gets the sub-lines of
// width cells that text's characters go into, none for an empty text. A character that
// does not fit into what is left of a sub-line starts the next one, the rest of the
// sub-line taking half-width spaces; a zero-width character stays with the character
// before it, and a byte that begins no character is one of one cell. The text is not
// copied: the sub-lines are ranges of it. Precondition: width >= 2.
void wrap_by_cells(std::string_view text, int width, const text::CodePage& code_page,
                   std::vector<SubLine>& sub_lines);

// The same, one character at a time: the reference of wrap_by_cells, whose fast loop
// takes several characters at once.
void wrap_by_cells_plain(std::string_view text, int width, const text::CodePage& code_page,
                         std::vector<SubLine>& sub_lines);

}  // namespace kavrile7

#endif  // KAV_FORMATTER_CELL_WRAP_H_
