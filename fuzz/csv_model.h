// SPDX-License-Identifier: MIT
#ifndef KAV_FUZZ_CSV_MODEL_H_
#define KAV_FUZZ_CSV_MODEL_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/code_page.h"

namespace fuzz {

// One field of a CSV record: its text, and whether a double-byte character was open
// before its first byte.
struct CsvField {
  std::string text;
  bool inside_at_start = false;
};

// A record: its fields, or none for an empty line (nothing before its line end).
using CsvRecord = std::vector<CsvField>;

struct CsvReading {
  std::vector<CsvRecord> records;  // the last one without line end included
  std::int64_t open_quote_line = 0;  // where a quoted field began that the text leaves open
};

// Reads text (as a text-mode reader delivers the file) as RFC 4180 records, written as
// plainly as possible to judge the programs by: a field that begins with a double quote
// runs to the quote that no second quote follows, a pair of quotes in it being one quote
// of its text, and delimiters and line ends in it being text; what follows its closing
// quote up to the delimiter or line end is its text too, as it stands; any other field
// runs to the next delimiter or line end, quotes included. A byte is a quote or a
// delimiter only where the byte classifier (control marking on, never reset) classes it
// below Lead, a quote Single; a line end ends a record whatever its class. Under UTF-8 a
// delimiter of several bytes (sequence) is one where its bytes stand, outside quotes.
CsvReading read_csv(std::string_view text, std::optional<unsigned char> delimiter,
                    std::string_view sequence, const text::CodePage& code_page);

}  // namespace fuzz

#endif  // KAV_FUZZ_CSV_MODEL_H_
