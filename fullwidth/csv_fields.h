// SPDX-License-Identifier: MIT
#ifndef KAV_FULLWIDTH_CSV_FIELDS_H_
#define KAV_FULLWIDTH_CSV_FIELDS_H_

#include <cstdint>
#include <optional>

#include "platform/text_stream.h"
#include "text/code_page.h"

namespace fullwidth {

// Mode 2 under a CSV reading: reads in to its end and writes it to out with the text of
// every field in full width, read as text/csv.h reads a record (the delimiter, or none):
// the quotes that enclose a field, the delimiters that end one and the line ends that end
// a record stay as they are; a delimiter or a quote of the text is converted like any
// other character (a doubled quote inside quotes, being one quote of the text, becomes one
// full-width quote; where it has no full-width form it stays doubled), and a line end of
// the text stays a line end. So the output, read the same way, gives the same records,
// each field converted. A byte order mark of the code page at the start is copied and is
// no part of the first field. Under a code page without full-width forms the output is
// the input. Returns the line (from 1) where a quoted field began that the input leaves
// open, or 0 when none is; the text is converted to the end either way. A read error ends
// the pass like the end of the input; the pass stops at the first write to out that fails.
std::int64_t convert_csv_fields(const text::CodePage& code_page,
                                std::optional<unsigned char> delimiter, platform::ByteReader& in,
                                platform::ByteWriter& out);

}  // namespace fullwidth

#endif  // KAV_FULLWIDTH_CSV_FIELDS_H_
