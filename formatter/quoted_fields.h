// SPDX-License-Identifier: MIT
#ifndef KAV_FORMATTER_QUOTED_FIELDS_H_
#define KAV_FORMATTER_QUOTED_FIELDS_H_

#include <string>
#include <string_view>

#include "platform/text_stream.h"

// Plain output under a CSV reading is CSV again: a field that holds the delimiter, a
// double quote or a line end (a CR too, which other readers take for one) is written
// between quotes, each quote in it doubled, as RFC 4180 writes it. A byte is enough: a
// delimiter byte that is part of a double-byte character quotes its field too, which
// reads back the same.
namespace kavrile7 {

// Tells whether a field needs quotes, from its text given in pieces.
class QuotingCheck {
 public:
  // The heading's delimiter and delimiter_sequence; the sequence must outlive the check.
  QuotingCheck(unsigned char delimiter, std::string_view sequence);

  // Takes the next piece of the text.
  void take(std::string_view piece);

  bool needed() const { return needed_; }

 private:
  std::string bytes_;           // any of them quotes the field
  std::string_view sequence_;   // a delimiter of several bytes (UTF-8)
  std::string tail_;            // the last bytes taken, fewer than the sequence
  bool needed_ = false;
};

// Whether text needs quotes under that delimiter.
bool needs_quotes(std::string_view text, unsigned char delimiter, std::string_view sequence);

// Writes a piece of a quoted field's text: each quote doubled, each line end as CR LF (the
// output's line end), the rest as it stands. The enclosing quotes are the caller's.
void write_quoted_text(std::string_view text, platform::ByteWriter& out);

}  // namespace kavrile7

#endif  // KAV_FORMATTER_QUOTED_FIELDS_H_
