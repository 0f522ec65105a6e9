// SPDX-License-Identifier: MIT
// The line splitter under a CSV reading: records of quoted fields, read one byte at a time
// through the full byte classifier, and how their texts are written to the work file.

#include <algorithm>

#include "formatter/line_splitter.h"
#include "formatter/quoted_fields.h"

namespace kavrile7::split {
namespace {

// Copies text to out with the bytes a and b replaced, each by what its function writes:
// the runs between them go whole. Returns the end of what was written.
template <typename WriteA, typename WriteB>
char* copy_replacing(std::string_view text, char a, char b, char* out, WriteA write_a,
                     WriteB write_b) {
  std::size_t next_a = text.find(a);
  std::size_t next_b = text.find(b);
  std::size_t from = 0;
  while (next_a != std::string_view::npos || next_b != std::string_view::npos) {
    const std::size_t at = std::min(next_a, next_b);
    out = std::copy(text.begin() + static_cast<std::ptrdiff_t>(from),
                    text.begin() + static_cast<std::ptrdiff_t>(at), out);
    if (at == next_a) {
      out = write_a(out);
      next_a = text.find(a, at + 1);
    } else {
      out = write_b(out);
      next_b = text.find(b, at + 1);
    }
    from = at + 1;
  }
  return std::copy(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(), out);
}

}  // namespace

bool LineSplitter::take_csv(std::string_view chunk, const ActionTable& actions,
                            const std::array<std::array<std::uint8_t, 256>, text::kScannerStates>& next,
                            platform::ByteWriter& work) {
  char* const base = room_for(chunk.size());
  char* out = base + length_;
  std::uint8_t st = state_;
  text::CsvState cs = csv_state_;
  const std::size_t last = sequence_.empty() ? 0 : sequence_.size() - 1;
  for (const char c : chunk) {
    const auto b = static_cast<unsigned char>(c);
    st = next[st][b];
    const std::uint8_t a = actions[st][b];
    text::CsvByte kind = a == kLineEnd    ? text::CsvByte::LineEnd
                         : a == kDelimiter ? text::CsvByte::Delimiter
                         : a == kQuote     ? text::CsvByte::Quote
                                           : text::CsvByte::Data;
    if (!sequence_.empty() && kind != text::CsvByte::LineEnd) {
      // A delimiter of several bytes, as take_sequence() finds it; inside quotes it is text.
      if (cs == text::CsvState::Quoted) {
        matched_ = 0;
      } else if (matched_ == last && c == sequence_[last]) {
        if (kept_) out -= last;  // its bytes before this one went in as data
        matched_ = 0;
        kind = text::CsvByte::Delimiter;
      } else {
        matched_ = c == sequence_[matched_] ? matched_ + 1 : (c == sequence_[0] ? 1 : 0);
      }
    }
    const text::CsvStep step = text::csv_step(cs, kind);
    switch (step.action) {
      case text::CsvAction::Keep:
        line_started_ = true;
        if (kept_) *out++ = c;
        if (kind == text::CsvByte::LineEnd) ++line_breaks_;
        if (writes_otherwise(c)) mark_text_special();
        break;
      case text::CsvAction::Drop:
        line_started_ = true;
        if (step.next == text::CsvState::Quoted) quote_line_ = line_breaks_ + 1;
        break;
      case text::CsvAction::EndField:
        line_started_ = true;
        length_ = static_cast<std::size_t>(out - base);
        close_field(length_);
        out = base + length_;
        break;
      case text::CsvAction::EndRecord:
        ++line_breaks_;
        length_ = static_cast<std::size_t>(out - base);
        matched_ = 0;
        if (!end_line(work)) {
          state_ = st;
          csv_state_ = text::CsvState::FieldStart;
          return false;
        }
        out = base + length_;
        break;
    }
    cs = step.next;
  }
  length_ = static_cast<std::size_t>(out - base);
  state_ = st;
  csv_state_ = cs;
  return true;
}

void LineSplitter::drop_header(std::size_t next_start) {
  header_pending_ = false;
  length_ = next_start;
  line_begin_ = next_start;
  std::fill(reached_.begin(), reached_.end(), 0);
  field_ = 0;
  closed_ = 0;
  highest_ = -1;
  line_started_ = false;
  if (attention_) std::fill(special_.begin(), special_.end(), 0);
  attention_ = false;
  open_field(next_start);
}

void LineSplitter::write_csv_record(int highest, platform::ByteWriter& work) {
  // As write_record(), in one piece in the work file's buffer where it fits: a special
  // text may take twice its bytes (each escaped, or each quote doubled and each line end
  // made CR LF) and two quotes.
  const std::size_t after = delimited_ ? delimiter_size() : 1;
  std::size_t most = 2 + 16;  // 16 to spare for copy_field()
  for (int c = 0; c <= highest; ++c) {
    const std::size_t length = reached_[c] ? end_[c] - start_[c] : 0;
    most += (special_[c] ? 2 * length + 2 : length) + after;
  }
  char* const room = work.claim(most);
  std::string spill;  // where the record is made when the buffer is smaller than it
  if (room == nullptr) spill.resize(most);
  char* const begin = room != nullptr ? room : spill.data();
  char* out = begin;
  for (int c = 0; c <= highest; ++c) {
    const std::string_view text =
        reached_[c] ? std::string_view(text_.data() + start_[c], end_[c] - start_[c])
                    : std::string_view();
    if (!special_[c]) {
      // An empty line would be no record: a single empty column is written "".
      if (delimited_ && column_count_ == 1 && text.empty()) out = std::copy_n("\"\"", 2, out);
      out = copy_field(text.data(), text.size(), out);
    } else if (!delimited_) {
      out = copy_replacing(
          text, kFieldTerminator, '\n', out,
          [](char* o) { return std::copy_n("\x1A" "K", 2, o); },
          [](char* o) { return std::copy_n("\x1A" "J", 2, o); });
    } else if ((sequence_.empty() || needs_quotes(text, delimiter_, sequence_)) ||
               (column_count_ == 1 && text.empty())) {
      *out++ = '"';
      out = copy_replacing(
          text, '"', '\n', out, [](char* o) { return std::copy_n("\"\"", 2, o); },
          [](char* o) { return std::copy_n("\r\n", 2, o); });
      *out++ = '"';
    } else {
      out = std::copy(text.begin(), text.end(), out);
    }
    if (!delimited_) {
      *out++ = kFieldTerminator;
    } else if (c < column_count_ - 1) {
      out = sequence_.empty() ? (*out = static_cast<char>(delimiter_), out + 1)
                              : std::copy(sequence_.begin(), sequence_.end(), out);
    }
  }
  if (delimited_) *out++ = '\r';
  *out++ = '\n';
  if (room != nullptr) {
    work.unclaim(static_cast<std::size_t>(begin + most - out));
  } else {
    work.write(std::string_view(begin, static_cast<std::size_t>(out - begin)));
  }
}

}  // namespace kavrile7::split
