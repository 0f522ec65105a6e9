#include "formatter/quoted_fields.h"

namespace kavrile7 {

QuotingCheck::QuotingCheck(unsigned char delimiter, std::string_view sequence)
    : bytes_("\"\r\n"), sequence_(sequence) {
  if (sequence_.empty()) bytes_ += static_cast<char>(delimiter);
}

void QuotingCheck::take(std::string_view piece) {
  if (needed_) return;
  if (piece.find_first_of(bytes_) != std::string_view::npos) {
    needed_ = true;
    return;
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
  for (std::size_t at; (at = text.find_first_of("\"\n")) != std::string_view::npos;) {
    out.write_as_is(text.substr(0, at));
    out.write_as_is(text[at] == '"' ? std::string_view("\"\"") : std::string_view("\r\n"));
    text.remove_prefix(at + 1);
  }
  out.write_as_is(text);
}

}  // namespace kavrile7
