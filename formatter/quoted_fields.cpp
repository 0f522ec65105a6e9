// SPDX-License-Identifier: MIT
#include "formatter/quoted_fields.h"

#include <algorithm>

namespace kavrile7 {

QuotingCheck::QuotingCheck(unsigned char delimiter, std::string_view sequence)
    : bytes_("\"\r\n"), sequence_(sequence) {
  if (sequence_.empty()) bytes_ += static_cast<char>(delimiter);
}

void QuotingCheck::take(std::string_view piece) {
  if (needed_) return;
  // One search for each byte: each runs through the piece many bytes at a time.
  for (const char b : bytes_) {
    if (piece.find(b) != std::string_view::npos) {
      needed_ = true;
      return;
    }
  }
  if (sequence_.empty()) return;
  // The sequence may begin in the pieces before this one.
  std::string joined = tail_;
  joined.append(piece.substr(0, sequence_.size() - 1));
  if (joined.find(sequence_) != std::string::npos || piece.find(sequence_) != std::string_view::npos) {
    needed_ = true;
    return;
  }
  tail_ += piece;
  if (tail_.size() >= sequence_.size()) tail_.erase(0, tail_.size() - (sequence_.size() - 1));
}

bool needs_quotes(std::string_view text, unsigned char delimiter, std::string_view sequence) {
  QuotingCheck check(delimiter, sequence);
  check.take(text);
  return check.needed();
}

void write_quoted_text(std::string_view text, platform::ByteWriter& out) {
  // The next quote and the next line end, each found once.
  std::size_t quote = text.find('"');
  std::size_t line_end = text.find('\n');
  std::size_t from = 0;
  while (quote != std::string_view::npos || line_end != std::string_view::npos) {
    const std::size_t at = std::min(quote, line_end);
    out.write_as_is(text.substr(from, at - from));
    if (at == quote) {
      out.write_as_is("\"\"");
      quote = text.find('"', at + 1);
    } else {
      out.write_as_is("\r\n");
      line_end = text.find('\n', at + 1);
    }
    from = at + 1;
  }
  out.write_as_is(text.substr(from));
}

}  // namespace kavrile7
