// SPDX-License-Identifier: MIT
#ifndef KAV_FORMATTER_DATA_PASS_H_
#define KAV_FORMATTER_DATA_PASS_H_

#include <cstdint>

#include "formatter/format_file.h"
#include "formatter/heading_file.h"
#include "formatter/work_record.h"
#include "text/code_page.h"
#include "platform/outcome.h"
#include "platform/text_stream.h"

namespace kavrile7 {

// Splits every line of the data file at the delimiter and writes one record, in the given
// form, per line that holds at least one byte before its end: the fields of output items,
// each in the column its output order gives. A line holds the columns 0 to h, h being the
// highest column the line reached (the column of the next output field counts as
// reached); a column below h that received nothing is written as an empty text. In quote mode every
// double quote outside a double-byte character is dropped. A delimiter or double quote
// that follows an incomplete double-byte character is data. Fields after the 100th are
// dropped. A last line without LF is a line like any other. The record limit counts lines,
// empty ones included; the line that would exceed it ends the pass unwritten. A line of
// more than limits.long_line bytes is written in the long form as it is read (see
// long_record_mark), so that the pass holds no more than about twice that, whatever the
// length of a line; *long_records, when given, tells whether one was.
//
// Under a CSV reading (heading.csv) the pass reads records as text/csv.h describes, each
// record standing for a line above (the record limit counts records), the header row
// skipped under Rfc4180Header; no quote is dropped but those that enclose a field. The
// texts may hold line ends, which the work file keeps escaped (see kCsvLineEnd), and a
// delimited record writes a field that holds the delimiter, a quote, CR or LF as RFC 4180
// quotes it. A quoted field that the input leaves open fails the pass with the message
// that names the line where it began (exit status 1).
//
// data must be a text-mode reader, work a binary-mode writer. Returns the number of
// records written, or a failure with exit status 1 and no message when the data cannot be
// read or the work file cannot be written. The layout must satisfy the format file's
// checks: columns 0 to column_count - 1 each hold exactly one output item.
//
// The pass has three loops that give the same records: one that follows the full byte
// classifier for every byte; a faster one that tracks only whether a double-byte
// character is open, used whenever the delimiter allows it; and, where SSE2 is there and
// every lead byte of the code page is also a trail byte, one that finds the special bytes
// sixteen bytes at a time and reads back whether a character is open only before a
// delimiter or double quote. Fastest picks the fastest loop that applies, Bytewise the
// second where it applies. Tests compare them.
enum class DataPassLoop { Fastest, Bytewise, Classifier };
platform::Outcome<std::int64_t> run_data_pass(platform::ByteReader& data, const HeadingSpec& heading,
                                          const ColumnLayout& layout,
                                          const text::CodePage& code_page, platform::ByteWriter& work,
                                          RecordForm form = RecordForm::Terminated,
                                          DataPassLoop loop = DataPassLoop::Fastest,
                                          const PassLimits& limits = PassLimits{},
                                          bool* long_records = nullptr);

}  // namespace kavrile7

#endif  // KAV_FORMATTER_DATA_PASS_H_
