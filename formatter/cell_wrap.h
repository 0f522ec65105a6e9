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

// Texts of a CSV reading hold line ends (LF), which a cell shows as a spreadsheet does: a
// line end is no character of the cell; it ends its sub-line, the rest of which is
// spaces, and the text goes on at the start of the next. The text is cut into its lines,
// each wrapped as above on its own: an empty line (a line end at the start of the text or
// right after another, or the text's last byte) is one empty sub-line, and a line that
// fills its last sub-line exactly takes no more. A text without line ends is cut exactly
// as above.

// wrap_by_cells for such a text: a sub-line that a line end ends takes it as its last
// byte (it takes no cell and is not shown), so that the next begins after it.
void wrap_lines_by_cells(std::string_view text, int width, const text::CodePage& code_page,
                         std::vector<SubLine>& sub_lines);

// The bytes of a sub-line of wrap_lines_by_cells, [from, end) of the text: without its
// line end.
inline std::string_view sub_line_text(std::string_view text, std::size_t from, std::size_t end) {
  if (end > from && text[end - 1] == '\n') --end;
  return text.substr(from, end - from);
}

// protect_wrap_points for such a text, fed in pieces: a line end fills the rest of its
// sub-line with spaces. fresh tells whether the open sub-line holds nothing yet and was
// opened by a line end or by the start of the text (true before the first piece), before
// and after; out must end at a sub-line's start or hold that sub-line's bytes so far.
// After the last piece of a text that holds a byte, call end_wrapped_lines.
void protect_wrap_points_by_lines(std::string_view text, int width,
                                  const text::CodePage& code_page, bool& inside, bool& fresh,
                                  std::string& out);

// A text that ended at a line end has one more sub-line, empty: its width of spaces.
inline void end_wrapped_lines(int width, bool fresh, std::string& out) {
  if (fresh) out.append(static_cast<std::size_t>(width), ' ');
}

}  // namespace kavrile7

#endif  // KAV_FORMATTER_CELL_WRAP_H_
