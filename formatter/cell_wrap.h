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

// The wrap of a column text under UTF-8, by display cells: text's characters go into out
// in sub-lines of width cells. A character that does not fit into what is left of a
// sub-line starts the next one, the rest of the sub-line taking half-width spaces; a
// zero-width character stays with the character before it, and a byte that begins no
// character is one of one cell. ends gets where each sub-line but the last ends in out
// (each one width cells wide), last_cells the cells of the last. out, ends and
// last_cells are replaced. Precondition: width >= 2.
void wrap_by_cells(std::string_view text, int width, const text::CodePage& code_page,
                   std::string& out, std::vector<std::size_t>& ends, std::size_t& last_cells);

}  // namespace kavrile7

#endif  // KAV_FORMATTER_CELL_WRAP_H_
