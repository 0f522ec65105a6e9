// The line splitter under a CSV reading: records of quoted fields, read one byte at a time
// through the full byte classifier, and how their texts are written to the work file.

#include <algorithm>

#include "formatter/line_splitter.h"
#include "formatter/quoted_fields.h"
#include "formatter/work_escape.h"

namespace kavrile7::split {

bool LineSplitter::take_csv(std::string_view chunk, const ActionTable& actions,
                            const std::array<std::array<std::uint8_t, 256>, text::kScannerStates>& next,
                            platform::ByteWriter& work) {
  if (text_.size() < length_ + chunk.size() + 16) text_.resize(length_ + chunk.size() + 16);
  char* const base = text_.data();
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
        // Every record of this loop goes through write_csv_record, which looks at each text.
        attention_ = true;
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
  // Empty lines before it are skipped as ever; the first line with a byte is the header.
  header_pending_ = !line_started_;
  length_ = next_start;
  line_begin_ = next_start;
  std::fill(reached_.begin(), reached_.end(), 0);
  field_ = 0;
  closed_ = 0;
  highest_ = -1;
  line_started_ = false;
  attention_ = false;
  open_field(next_start);
}

void LineSplitter::write_csv_record(int highest, platform::ByteWriter& work) {
  for (int c = 0; c <= highest; ++c) {
    const std::string_view text =
        reached_[c] ? std::string_view(text_.data() + start_[c], end_[c] - start_[c])
                    : std::string_view();
    if (!delimited_) {
      write_escaped(text, work);
      work.put(kFieldTerminator);
      continue;
    }
    if (needs_quotes(text, delimiter_, sequence_) || (column_count_ == 1 && text.empty())) {
      work.put('"');
      write_quoted_text(text, work);
      work.put('"');
    } else {
      work.write(text);
    }
    if (c < column_count_ - 1) {
      if (sequence_.empty()) {
        work.put(delimiter_);
      } else {
        work.write(sequence_);
      }
    }
  }
  work.write(delimited_ ? "\r\n" : "\n");
}

}  // namespace kavrile7::split
