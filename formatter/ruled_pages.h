// SPDX-License-Identifier: MIT
#ifndef KAV_FORMATTER_RULED_PAGES_H_
#define KAV_FORMATTER_RULED_PAGES_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formatter/cell_wrap.h"
#include "formatter/format_file.h"
#include "formatter/frame_lines.h"
#include "formatter/heading_file.h"
#include "formatter/work_record.h"
#include "platform/text_stream.h"
#include "text/code_page.h"

namespace kavrile7 {

// What the page output prints besides the records.
struct PageSetup {
  bool form_feeds;  // mode P: a form feed before every page after the first and at the end
  const HeadingSpec& heading;
  const std::string& date_text;  // ends in LF; not printed for date kind N
  const ColumnLayout& layout;
  const FrameLines& frames;
  const text::CodePage& code_page;
  // Whether the data pass wrote a record of the long form (see long_record_mark). Without
  // one every record is read in column order, an empty one too.
  bool long_records = false;
};

// Prints the work-file records read from work (binary mode) as ruled pages to out: page
// heads with the date line, title and header, each record's columns in slices of their
// width, page feet with centred page numbers, and the total line. record_count is the
// number of records the data pass wrote; the page that holds the last one is closed.
// Stops at the first write to out that fails (out.failed() then tells it). Returns false
// when the work file could not be read to its end. A record longer than limits.record,
// and every record of the long form, is read back column by column from where it lies in
// the work file (work's source must then be one that read_at reads); the pages are the
// same bytes as if it were held.
bool write_ruled_pages(const PageSetup& setup, std::int64_t record_count,
                       platform::ByteReader& work, platform::ByteWriter& out,
                       const PassLimits& limits = PassLimits{});

}  // namespace kavrile7

#endif  // KAV_FORMATTER_RULED_PAGES_H_
