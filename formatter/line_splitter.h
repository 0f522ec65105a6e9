// SPDX-License-Identifier: MIT
#ifndef KAV_FORMATTER_LINE_SPLITTER_H_
#define KAV_FORMATTER_LINE_SPLITTER_H_

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formatter/format_file.h"
#include "formatter/heading_file.h"
#include "formatter/pass_bytes.h"
#include "formatter/work_record.h"
#include "platform/text_stream.h"
#include "text/code_page.h"
#include "text/csv.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kavrile7::split {

// The line being split: its text in one buffer (the kept field texts side by side, or,
// in the block loop, every byte of the line), and where each column's text lies in it.
class LineSplitter {
 public:
  LineSplitter(const HeadingSpec& heading, const ColumnLayout& layout, RecordForm form)
      : delimited_(form == RecordForm::Delimited),
        delimiter_(heading.delimiter),
        sequence_(heading.delimiter_sequence),
        csv_(heading.csv != text::CsvMode::Off),
        header_pending_(heading.csv == text::CsvMode::Rfc4180Header),
        csv_one_column_(csv_ && delimited_ && layout.column_count == 1),
        stored_vertical_tab_(delimited_ || csv_ ? kFieldTerminator : kEscapedVerticalTab),
        column_count_(layout.column_count),
        limit_(heading.record_limit),
        start_(static_cast<std::size_t>(layout.column_count)),
        end_(static_cast<std::size_t>(layout.column_count)),
        reached_(static_cast<std::size_t>(layout.column_count), 0),
        special_(static_cast<std::size_t>(layout.column_count), 0) {
    int j = 0;
    for (int k = 0; k < kMaxItems; ++k) {
      if (k < layout.item_count && layout.item_is_output[k]) {
        keep_[k] = true;
        column_of_output_[j] = layout.output_item_order[j] - 1;
        ++j;
      }
    }
    open_field(0);
  }

  // Takes the bytes of one chunk; returns false when the record limit ended the pass.
  bool take(std::string_view chunk, const ActionTable& actions,
            const std::array<std::array<std::uint8_t, 256>, text::kScannerStates>& next,
            platform::ByteWriter& work);

  // The same as take(), for a delimiter of more than one byte (delimiter_sequence under
  // UTF-8, where no byte lies inside a character but by its value): the sequence ends the
  // open field, and every other byte but LF and 0B is data.
  bool take_sequence(std::string_view chunk, platform::ByteWriter& work);

  // The same as take(), for a run whose delimiter suits the fast flags.
  bool take_fast(std::string_view chunk, const FastFlags& fast, platform::ByteWriter& work);

#if defined(__SSE2__)
  // The same as take_fast(), sixteen bytes at a time: every byte of the line is copied
  // to the line's text, the kept fields are marked in it, and only special bytes are
  // looked at one by one. Precondition: make_block_sets() gave sets for code_page.
  bool take_blocks(std::string_view chunk, const BlockSets& sets, const text::CodePage& code_page,
                   const FastFlags& fast, platform::ByteWriter& work);
#endif

  // Under a CSV reading (heading.csv), in place of the loops above: records as text/csv.h
  // reads them, a record being a "line" for everything else the splitter does (the record
  // limit counts records, a long one is written as it is read). Line ends, quotes and
  // delimiters inside a quoted field are its text; the work file keeps a line end or a
  // data byte 0B of a text escaped (see kCsvLineEnd), and a delimited record writes each
  // field as RFC 4180 does. take_csv() follows the full byte classifier, and handles a
  // delimiter of several bytes as take_sequence() does.
  bool take_csv(std::string_view chunk, const ActionTable& actions,
                const std::array<std::array<std::uint8_t, 256>, text::kScannerStates>& next,
                platform::ByteWriter& work);
#if defined(__SSE2__)
  // The same, sixteen bytes at a time, as take_blocks() goes. Precondition:
  // make_csv_block_sets() gave sets for code_page.
  bool take_csv_blocks(std::string_view chunk, const BlockSets& sets,
                       const text::CodePage& code_page, platform::ByteWriter& work);
#endif

  // The input ended: a last line without LF is a line like any other. Under a CSV
  // reading a record whose quoted field is still open is not written (see
  // open_quote_line).
  void finish(platform::ByteWriter& work) {
    if (line_started_ && open_quote_line() == 0) end_line(work);
  }

  // Under a CSV reading, once the input is taken: the line of the data (from 1) where the
  // quoted field that the input left open began, or 0 when none is open.
  // A record that the record limit leaves out is never read as one: its quote does not
  // count.
  std::int64_t open_quote_line() const {
    const bool past_limit = limit_ && lines_ >= *limit_;
    return csv_state_ == text::CsvState::Quoted && !past_limit ? quote_line_ : 0;
  }

  // Bytes of the open line that the splitter holds.
  std::size_t held() const { return length_ - line_begin_; }

  // Writes what the open line holds to the work file as the start of its long record (see
  // long_record_mark), or drops it when the line exceeds the record limit and will never
  // be written, and empties the buffer. The rest of the line follows at the next spill or
  // at its end. Call between two chunks only.
  void spill(platform::ByteWriter& work);

  std::int64_t records() const { return records_; }
  // Records written in the long form.
  std::int64_t long_records() const { return long_records_; }

 private:
  // Opens the next field, whose text begins at start.
  void open_field(std::size_t start) {
    kept_ = field_ < kMaxItems && keep_[field_] && closed_ < column_count_;
    if (kept_) start_[column_of_output_[closed_]] = start;
  }

  // Ends the open field at length_; the next one begins at next_start.
  void close_field(std::size_t next_start) {
    if (field_ >= kMaxItems) return;  // delimiters after the 100th field are ignored
    if (kept_) {
      const int c = column_of_output_[closed_];
      end_[c] = length_;
      reached_[c] = 1;
      if (c > highest_) highest_ = c;
      ++closed_;
    }
    ++field_;
    open_field(next_start);
  }

  // Writes the line's record; the next line's text begins at next_start. Returns false
  // when the line exceeds the record limit.
  bool end_line(platform::ByteWriter& work, std::size_t next_start = 0);

  // Writes the columns 0 to highest of the line and its line end to the work file.
  void write_record(int highest, platform::ByteWriter& work);

  // The same, for a line whose texts hold bytes that the work file keeps escaped or that
  // a delimited record quotes (attention_): the texts of special_ columns are looked at.
  void write_csv_record(int highest, platform::ByteWriter& work);

  // A CSV reading keeps a byte of the open field's text that its record may write
  // otherwise than as it came: in the terminated form 0B or LF, which are escaped; in the
  // delimited form a quote, CR, LF or a byte of the delimiter, which quote the field (but
  // for a byte of a delimiter of several bytes, which quotes it only with the others).
  // Marking any other byte costs time, never bytes.
  void mark_text_special() {
    if (!kept_) return;
    special_[column_of_output_[closed_]] = 1;
    attention_ = true;
  }

  // Whether a kept byte is one that mark_text_special() is for.
  bool writes_otherwise(char c) const {
    if (!delimited_) return c == kFieldTerminator || c == '\n';
    return c == '"' || c == '\r' || c == '\n' ||
           (sequence_.empty() ? c == static_cast<char>(delimiter_)
                              : sequence_.find(c) != std::string::npos);
  }

  // Writes text as a long record or a CSV record holds it: data bytes 0B escaped, and
  // under a CSV reading line ends too.
  void write_escaped(std::string_view text, platform::ByteWriter& work) const;

  // A CSV reading's header row, the first line with a byte, has ended at next_start:
  // dropped, neither written nor counted. Empty lines before it are skipped and counted
  // as ever, as they are without a header row.
  void drop_header(std::size_t next_start);

  // Writes the texts of the output fields that ended since the last spill, each with its
  // field terminator, data bytes 0B escaped: the body of a long record.
  void write_long_fields(platform::ByteWriter& work);

  // The most bytes that follow a column's text in a record.
  std::size_t delimiter_size() const { return sequence_.empty() ? 1 : sequence_.size(); }

  // Writes column c's text and what follows it in the record's form.
  void write_column(int c, platform::ByteWriter& work) const;

  // Copies a field of the line's text to out and returns the end of the copy. With SSE2
  // 16 bytes at a time: the line's text has 16 bytes to spare after its end, and out must
  // have as many after the copy.
  static char* copy_field(const char* from, std::size_t length, char* out) {
#if defined(__SSE2__)
    for (std::size_t i = 0; i < length; i += 16) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i)));
    }
#else
    std::memcpy(out, from, length);
#endif
    return out + length;
  }

  // Makes room in the line's text for a chunk of `bytes` and 16 more, so that the loops
  // put data bytes in without a check each (every input byte adds at most one byte to the
  // line's text) and end_line() copies fields 16 bytes at a time. Returns its start.
  char* room_for(std::size_t bytes) {
    if (text_.size() < length_ + bytes + 16) text_.resize(length_ + bytes + 16);
    return text_.data();
  }

  // Moves the open line's text to the start of the buffer.
  void move_line_to_front();

  std::uint8_t state_ = 1;  // the classifier loop's scanner state, carried over line ends
  bool inside_ = false;     // the other loops' state: whether a character is open
  const bool delimited_;
  const unsigned char delimiter_;
  const std::string sequence_;      // the delimiter of take_sequence()
  std::size_t matched_ = 0;         // take_sequence(): bytes of it just read, in the open field
  const bool csv_;                  // a CSV reading
  bool header_pending_;             // its header row is yet to come
  // Plain output of a single column: its empty text is written "", or the line would be
  // empty, which no reader takes for a record.
  const bool csv_one_column_;
  text::CsvState csv_state_ = text::CsvState::FieldStart;
  bool attention_ = false;          // some column of the open line is special_
  std::int64_t line_breaks_ = 0;    // line ends read, inside quotes too
  std::int64_t quote_line_ = 0;     // where the open quoted field began, counted from 1
  bool long_ = false;               // the open line is being written as a long record
  int written_ = 0;                 // output fields of that line whose text is written whole
  const char stored_vertical_tab_;  // what a data byte 0B is written as
  const int column_count_;
  const std::optional<std::int32_t> limit_;
  std::array<bool, kMaxItems + 1> keep_{};
  std::array<int, kMaxItems> column_of_output_{};
  std::string text_;  // grows to a chunk and what the line held before it, at most twice
                      // PassLimits::long_line; bytes from line_begin_ to length_ are the
                      // open line's
  std::size_t length_ = 0;
  std::size_t line_begin_ = 0;  // where the open line's text begins
  std::vector<std::size_t> start_;
  std::vector<std::size_t> end_;
  std::vector<char> reached_;  // whether each column received a field on this line
  std::vector<char> special_;  // whether each column's text holds a byte of mark_text_special
  int field_ = 0;              // position of the open field, 0 to 100
  int closed_ = 0;             // output fields ended by a delimiter
  int highest_ = -1;           // highest column that received a field
  bool kept_ = false;
  bool line_started_ = false;
  std::int64_t lines_ = 0;
  std::int64_t records_ = 0;
  std::int64_t long_records_ = 0;
};

}  // namespace kavrile7::split

#endif  // KAV_FORMATTER_LINE_SPLITTER_H_
