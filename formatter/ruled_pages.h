#ifndef KAV_FORMATTER_RULED_PAGES_H_
#define KAV_FORMATTER_RULED_PAGES_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formatter/format_file.h"
#include "formatter/frame_lines.h"
#include "formatter/heading_file.h"
#include "text/code_page.h"
#include "platform/text_stream.h"

namespace kavrile7 {

// What the page output prints besides the records.
struct PageSetup {
  bool form_feeds;  // mode P: a form feed before every page after the first and at the end
  const HeadingSpec& heading;
  const std::string& date_text;  // ends in LF; not printed for date kind N
  const ColumnLayout& layout;
  const FrameLines& frames;
  const text::CodePage& code_page;
};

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

// Prints the work-file records read from work (binary mode) as ruled pages to out: page
// heads with the date line, title and header, each record's columns in slices of their
// width, page feet with centred page numbers, and the total line. record_count is the
// number of records the data pass wrote; the page that holds the last one is closed.
// Stops at the first write to out that fails (out.failed() then tells it). Returns false
// when the work file could not be read to its end.
bool write_ruled_pages(const PageSetup& setup, std::int64_t record_count, platform::ByteReader& work,
                       platform::ByteWriter& out);

}  // namespace kavrile7

#endif  // KAV_FORMATTER_RULED_PAGES_H_
