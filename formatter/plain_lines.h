// SPDX-License-Identifier: MIT
#ifndef KAV_FORMATTER_PLAIN_LINES_H_
#define KAV_FORMATTER_PLAIN_LINES_H_

#include "formatter/format_file.h"
#include "formatter/heading_file.h"
#include "formatter/work_record.h"
#include "platform/text_stream.h"

namespace kavrile7 {

// Plain output: copies the work file's delimited records (work, binary mode) to out as
// they stand, and, when long_records tells that the data pass wrote records of the long
// form, writes each of them as the line it stands for: columns
// 0 to the highest it holds, in column order, the heading's delimiter after each but the
// last column of the layout, data bytes 0B as they came, CR LF at the end. Such a record
// is read back column by column from the work file (work's source must be one that
// read_at reads), a window of limits.window bytes at a time. Stops at the first write that
// fails (out.failed() then tells it). Returns false when the work file could not be read
// to its end.
bool copy_plain_lines(const HeadingSpec& heading, const ColumnLayout& layout,
                      platform::ByteReader& work, platform::ByteWriter& out,
                      bool long_records, const PassLimits& limits = PassLimits{});

}  // namespace kavrile7

#endif  // KAV_FORMATTER_PLAIN_LINES_H_
