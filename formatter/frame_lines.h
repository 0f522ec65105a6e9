// SPDX-License-Identifier: MIT
#ifndef KAV_FORMATTER_FRAME_LINES_H_
#define KAV_FORMATTER_FRAME_LINES_H_

#include <optional>
#include <string>

#include "formatter/format_file.h"
#include "text/code_page.h"

namespace kavrile7 {

// The parts of the ruled table that do not depend on the records. Every built line has
// the same width in half-width cells; under a byte-per-cell code page that is also its
// length in bytes. No line ends in LF; the page output adds it.
struct FrameLines {
  std::string top_rule;
  std::string header_row;
  std::string separator;
  std::string bold_separator;  // empty unless the border kind is B
  std::string bottom_rule;
  // The bar between the cells of a row, two cells wide; as code page 932 writes it
  // unless built for another code page.
  std::string vertical_bar = "\x84\xA0";  // │
};

// Builds the frame lines of layout's columns 0 to column_count - 1: each rule is its left
// end, then per column the joint (the left end for the first) and width / 2 horizontal
// bars, then its right end; the header row puts a vertical bar before every column name
// and after the last. The bold separator is built only for the border kind 'B'. The lines
// are 2 * column_count + the sum of the widths + 2 cells wide, whatever that comes to.
// Each box-drawing character is two cells: under code page 932 its two bytes; under UTF-8
// its UTF-8 form, and where ambiguous characters are narrow (one cell) it is followed by
// its continuation, the horizontal bar of its weight after a character with an arm to the
// right and a half-width space after one without.
FrameLines build_frame_lines(const ColumnLayout& layout, std::optional<unsigned char> border_kind,
                             const text::CodePage& code_page = text::code_page_by_number(932));

}  // namespace kavrile7

#endif  // KAV_FORMATTER_FRAME_LINES_H_
