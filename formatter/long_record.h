// SPDX-License-Identifier: MIT
#ifndef KAV_FORMATTER_LONG_RECORD_H_
#define KAV_FORMATTER_LONG_RECORD_H_

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formatter/cell_wrap.h"
#include "formatter/cluster_wrap.h"
#include "formatter/format_file.h"
#include "formatter/work_record.h"
#include "platform/text_stream.h"
#include "text/code_page.h"

// Records too long to hold in memory. The output passes find where each column text of
// such a record lies in the work file as its bytes go by, then read each text back from
// there on its own, a window at a time, so that memory stays the same whatever the
// length of a record.
namespace kavrile7 {

// Where each column's text lies in the work file: [begin, end) of absolute offsets, the
// text's data bytes 0B still escaped. A column of no text has begin == end.
struct ColumnSpans {
  std::array<std::uint64_t, kMaxItems> begin{};
  std::array<std::uint64_t, kMaxItems> end{};
  int highest = -1;  // the highest column the record holds a text for
};

// Finds the texts of one record in its bytes as they go by, in pieces. In column order
// (a record of the terminated form) the k-th text is column k's; in the long form the
// k-th text is the column of the k-th output item. Texts beyond the columns are ignored.
class SpanCollector {
 public:
  explicit SpanCollector(const ColumnLayout& layout);

  // Starts a record whose first byte lies at offset.
  void start(std::uint64_t offset, bool long_form);

  // Takes the record's next bytes, which lie at offset. Returns how many of them belong
  // to it, its LF included, or bytes.size() + 1 when the record goes on after them.
  std::size_t take(std::uint64_t offset, std::string_view bytes);

  // The input ended without the record's LF: the record ends there.
  void finish(std::uint64_t offset) {
    if (offset > text_begin_) close_text(offset);
  }

  const ColumnSpans& spans() const { return spans_; }

 private:
  void close_text(std::uint64_t end);

  int column_count_;
  std::array<int, kMaxItems> column_of_output_{};
  bool long_form_ = false;
  int texts_ = 0;                   // texts ended so far
  std::uint64_t text_begin_ = 0;    // where the open text began
  ColumnSpans spans_;
};

// A piece of a text read back from the work file, its escapes put back.
struct TextWindow {
  std::uint64_t from = 0;  // where its bytes begin in the work file
  std::uint64_t to = 0;    // and where they end
  std::string text;
  std::string raw;  // the bytes as read
};

// Reads ranges of the work file at any offset, escapes put back (see work_record.h; under
// a CSV reading when csv).
class WorkFileRange {
 public:
  // A window holds at least 8 bytes of text (16 of the file under a CSV reading, whose
  // escapes take two), so that a window that does not end the text holds more than the
  // four bytes that a character may take.
  WorkFileRange(platform::ByteReader& work, std::size_t window, bool csv = false)
      : work_(work), window_(std::max<std::size_t>(window, csv ? 16 : 8)), csv_(csv) {}

  // Reads the text of [from, end) from its start into w: at most window bytes of the file,
  // an escape that would be cut by the window's end left for the next read. Returns false
  // on a read error or when the file ends before end.
  bool read(std::uint64_t from, std::uint64_t end, TextWindow& w) const;

  // Writes the text of [from, end) to out as it stands (no LF is translated).
  bool copy(std::uint64_t from, std::uint64_t end, platform::ByteWriter& out) const;

  std::size_t window() const { return window_; }
  bool csv() const { return csv_; }

 private:
  platform::ByteReader& work_;
  std::size_t window_;
  bool csv_;
};

// One column text of a long record cut into the sub-lines of its cell, as the ruled pages
// cut a text they hold (see protect_wrap_points and wrap_by_cells, and their forms for the
// line ends of a CSV reading's texts when lines), handed out one at a time.
class ColumnCursor {
 public:
  ColumnCursor(const text::CodePage& code_page, int width, bool lines = false)
      : code_page_(code_page),
        width_(static_cast<std::size_t>(width)),
        lines_(lines),
        wrapper_(width, code_page, lines) {}

  // Starts on the text [begin, end); inside tells whether a double-byte character is open
  // before it (a byte-per-cell code page carries that from one column to the next).
  void start(std::uint64_t begin, std::uint64_t end, bool inside);

  // Whether a sub-line is left.
  bool has_next() const;

  // Writes the next sub-line's bytes to out and returns the cells it takes (none when no
  // sub-line is left), or -1 when the work file cannot be read.
  int write_next(const WorkFileRange& range, platform::ByteWriter& out);

 private:
  int write_next_bytes(const WorkFileRange& range, platform::ByteWriter& out);
  int write_next_by_cells(const WorkFileRange& range, platform::ByteWriter& out);

  const text::CodePage& code_page_;
  const std::size_t width_;
  const bool lines_;       // the text may hold line ends
  std::uint64_t pos_ = 0;  // the first byte of the text not yet read
  std::uint64_t end_ = 0;
  bool inside_ = false;
  bool fresh_ = true;      // by bytes, with lines: see protect_wrap_points_by_lines
  TextWindow window_;      // the text read last
  // By bytes: the cut text (spaces at wrap points) not yet handed out; it begins at a
  // sub-line's start.
  std::string cut_;
  std::size_t taken_ = 0;
  // By cells: the text read, from text_begin_ on (places counted from the start of the
  // text), written up to written_, cut by wrapper_ up to cut_end_, and the sub-lines that
  // have ended, of which next_ have been handed out. Bytes of the open sub-line are written
  // as soon as they are cut, and what is written leaves text_ before the next window comes,
  // so that text_ holds no more than a window and a cluster.
  CellWrapper wrapper_;
  std::string text_;
  std::size_t text_begin_ = 0;
  std::size_t written_ = 0;
  std::size_t cut_end_ = 0;
  bool finished_ = true;  // the whole text has been cut
  std::vector<SubLine> sub_lines_;
  std::size_t next_ = 0;
};

// Whether a double-byte character is open after the text [begin, end) of the work file,
// given whether one was open before it. Returns false in ok when the file cannot be read.
bool inside_after_range(const WorkFileRange& range, const text::CodePage& code_page,
                        std::uint64_t begin, std::uint64_t end, bool inside, bool& ok);

}  // namespace kavrile7

#endif  // KAV_FORMATTER_LONG_RECORD_H_
