// SPDX-License-Identifier: MIT
#ifndef KAV_FORMATTER_HEADING_FILE_H_
#define KAV_FORMATTER_HEADING_FILE_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/outcome.h"
#include "platform/text_stream.h"
#include "text/code_page.h"
#include "text/csv_setting.h"

namespace kavrile7 {

// The parsed heading line: the title and the settings of the run. Built once, then only
// read.
struct HeadingSpec {
  std::string title;                // leading half-width spaces kept; never empty
  std::int32_t lines_per_page = 1;  // at least 1
  unsigned char delimiter = '\t';   // the field delimiter byte
  // Under UTF-8, a delimiter code whose first character is more than one byte: that
  // character, which then separates the fields instead of the delimiter byte. Empty
  // otherwise.
  std::string delimiter_sequence;
  bool quote_mode = false;                   // delimiter code q: double quotes are dropped
  std::optional<unsigned char> date_kind;    // first byte of token 4
  std::optional<unsigned char> border_kind;  // first byte of token 5
  std::optional<std::int32_t> record_limit;  // value of token 6
  // How the data file's fields are read: from the environment (KAV_CSV), not from the
  // heading line. Under a CSV reading quote_mode is off: code q is the comma like c.
  text::CsvMode csv = text::CsvMode::Off;
};

// The most bytes of the heading line that are read, its LF included.
inline constexpr std::size_t kHeadingLineCapacity = 513;

// Reads the heading line from in: its bytes up to and including the first LF, but no
// more than kHeadingLineCapacity. Empty when in holds no byte. Nothing after the heading
// line is read.
std::string read_heading_line(platform::ByteReader& in);

// Parses a heading line: title (with the line's leading half-width spaces put back in
// front), lines per page, delimiter code, then the optional date kind, border kind and
// record limit, separated by any runs of tabs and spaces. The delimiter codes t, s, c
// and q give TAB, space, comma and comma with quote mode; any other first byte is the
// delimiter itself, and under UTF-8 a first character of more than one byte is the
// delimiter (delimiter_sequence). csv goes into the spec as it is. Fails with the heading content
// message, exit status 1, when the line has fewer than three tokens or the lines per page
// are below 1, and under a CSV reading when the delimiter is the double quote, which
// encloses fields there.
platform::Outcome<HeadingSpec> parse_heading_line(
    std::string_view line, const text::CodePage& code_page = text::code_page_by_number(932),
    text::CsvMode csv = text::CsvMode::Off);

// Opens the heading file at path, reads its first line and parses it; a byte order mark
// of the code page at the file's start is left out. Fails with the not-found message
// naming path when the file cannot be opened or read (a directory included), otherwise as
// parse_heading_line.
platform::Outcome<HeadingSpec> load_heading_file(
    const std::string& path, const text::CodePage& code_page = text::code_page_by_number(932),
    text::CsvMode csv = text::CsvMode::Off);

}  // namespace kavrile7

#endif  // KAV_FORMATTER_HEADING_FILE_H_
