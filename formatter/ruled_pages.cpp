// SPDX-License-Identifier: MIT
#include "formatter/ruled_pages.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "formatter/long_record.h"
#include "formatter/work_escape.h"
#include "formatter/work_record.h"
#include "text/cells.h"

#if defined(__SSE2__)
#include <emmintrin.h>

#include <bit>
#endif

namespace kavrile7 {
namespace {

constexpr char kFormFeed = '\x0C';

// The place of the first field terminator in record from pos on, or record.size().
std::size_t find_terminator(std::string_view record, std::size_t pos) {
  const char* const data = record.data();
  const std::size_t size = record.size();
#if defined(__SSE2__)
  const __m128i terminator = _mm_set1_epi8(kFieldTerminator);
  for (; size - pos >= 16; pos += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + pos));
    const auto hits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, terminator)));
    if (hits != 0) return pos + static_cast<std::size_t>(std::countr_zero(hits));
  }
#endif
  while (pos < size && data[pos] != kFieldTerminator) ++pos;
  return pos;
}

// One column text of a record, cut into sub-lines of its column's width.
struct Cell {
  // Under a byte-per-cell code page the text with the spaces that protect its wrap
  // points, every sub-line but the last width bytes.
  std::string bytes;
  // The text with its escapes put back, when it held one.
  std::string unescaped;
  // Under UTF-8, a text of a CSV reading that holds line ends: the bytes that its
  // sub-lines show, without the line ends.
  std::string shown;
  // Under UTF-8: the text, in the record or in bytes, and its sub-lines.
  std::string_view text;
  std::vector<SubLine> sub_lines;
};

class PagePrinter {
 public:
  PagePrinter(const PageSetup& setup, std::int64_t record_count, platform::ByteWriter& out)
      : s_(setup),
        count_(record_count),
        out_(out),
        bar_(setup.frames.vertical_bar),
        csv_(setup.heading.csv != text::CsvMode::Off),
        cells_(static_cast<std::size_t>(setup.layout.column_count)),
        slices_(static_cast<std::size_t>(setup.layout.column_count)),
        table_width_(text::text_cells(setup.code_page, setup.frames.top_rule)),
        total_prefix_(text::own_text(setup.code_page, "(\x91\x8D\x8C\x8F\x90\x94:")) {
    row_size_ = bar_.size();
    for (int c = 0; c < setup.layout.column_count; ++c) {
      row_size_ += bar_.size() + static_cast<std::size_t>(setup.layout.column_width[c]);
    }
    row_size_ += out.text_mode() ? 2 : 1;  // the line end
    for (int j = 0; j < setup.layout.column_count; ++j) {
      column_of_output_[j] = setup.layout.output_item_order[j] - 1;
      cursors_.emplace_back(setup.code_page, setup.layout.column_width[j], csv_);
    }
  }

  // Prints a record held in memory: in column order, or in the long form's order.
  void print_record(std::string_view record, bool long_form);
  // Prints a record whose texts are read back from the work file where spans puts them.
  // Returns false when the work file cannot be read.
  bool print_long_record(const ColumnSpans& spans, const WorkFileRange& range);
  void finish();

 private:
  // Ends a record of height sub-lines: a page foot after it, or a separator.
  void end_record(std::size_t height);
  void print_head();
  // Prints sub-line sub of the cells, bars and padding included.
  void print_row(std::size_t sub);
  // The same, for cells cut by display cells (UTF-8).
  void print_row_by_cells(std::size_t sub);
  // Cuts column c's text into the sub-lines of its cell; returns how many there are. Made
  // part of the loop of print_record, which runs it for every cell.
  __attribute__((always_inline)) std::size_t cut_cell(int c);
  // The same for every column of a record of a CSV reading, whose texts may hold line ends;
  // returns the record's height.
  std::size_t cut_cells_of_lines();
  // Cuts a text that holds line ends into the sub-lines of cell (see wrap_lines_by_cells).
  void cut_lines(std::string_view text, int width, Cell& cell);
  void print_foot();
  void line(std::string_view text) {
    out_.write(text);
    out_.put('\n');
  }

  const PageSetup& s_;
  const std::int64_t count_;
  platform::ByteWriter& out_;
  const std::string_view bar_;
  const bool csv_;       // a CSV reading: texts escape their line ends too, and may hold them
  bool inside_ = false;  // a double-byte character is open; carried across a record's columns
  std::array<int, kMaxItems> column_of_output_{};
  std::array<std::string_view, kMaxItems> texts_{};  // the column texts of a record
  std::vector<Cell> cells_;
  std::vector<ColumnCursor> cursors_;  // print_long_record: the columns' texts
  std::string row_;        // a sub-line, when the output buffer is smaller than one
  struct Slice {
    std::size_t from, to, padding;
  };
  std::vector<Slice> slices_;       // print_row_by_cells: each cell's part of the sub-line
  const std::size_t table_width_;   // in cells
  const std::string total_prefix_;  // "(総件数:"
  std::size_t row_size_;  // bytes of a record's sub-line, line end included (byte per cell)
  std::int64_t records_read_ = 0;
  std::int64_t page_ = 1;
  std::int64_t headed_page_ = 0;
  std::int64_t line_counter_ = 0;
};

inline std::size_t PagePrinter::cut_cell(int c) {
  const auto width = static_cast<std::size_t>(s_.layout.column_width[c]);
  Cell& cell = cells_[c];
  if (s_.code_page.unicode) {
    cell.text = texts_[c];
    wrap_by_cells(cell.text, static_cast<int>(width), s_.code_page, cell.sub_lines);
    return cell.sub_lines.size();
  }
  cell.bytes.clear();
  protect_wrap_points(texts_[c], static_cast<int>(width), s_.code_page, inside_, cell.bytes);
  return (cell.bytes.size() + width - 1) / width;
}

void PagePrinter::print_record(std::string_view record, bool long_form) {
  ++records_read_;
  // Split into column texts, unescaping data bytes 0B; columns past the record stay empty.
  const int columns = s_.layout.column_count;
  std::fill_n(texts_.begin(), columns, std::string_view());
  std::size_t pos = 0;
  const bool escapes = record.find(kEscapedVerticalTab) != std::string_view::npos;
  for (int k = 0; k < columns && pos < record.size(); ++k) {
    const std::size_t stop = find_terminator(record, pos);
    std::string_view text = record.substr(pos, stop - pos);
    pos = stop + 1;
    const int c = long_form ? column_of_output_[k] : k;
    if (escapes && text.find(kEscapedVerticalTab) != std::string_view::npos) {
      std::string& unescaped = cells_[c].unescaped;
      unescaped.clear();
      append_unescaped(text, csv_, unescaped);
      text = unescaped;
    }
    texts_[c] = text;
  }

  inside_ = false;  // every record starts outside a character
  std::size_t height = 0;
  // A text of a CSV reading holds a line end only where the record held an escape.
  if (csv_ && escapes) {
    height = cut_cells_of_lines();
  } else {
    for (int c = 0; c < columns; ++c) height = std::max(height, cut_cell(c));
  }

  if (headed_page_ != page_) print_head();
  for (std::size_t sub = 0; sub < height; ++sub) {
    if (s_.code_page.unicode) {
      print_row_by_cells(sub);
    } else {
      print_row(sub);
    }
  }
  end_record(height);
}

std::size_t PagePrinter::cut_cells_of_lines() {
  std::size_t height = 0;
  for (int c = 0; c < s_.layout.column_count; ++c) {
    if (texts_[c].find('\n') == std::string_view::npos) {
      height = std::max(height, cut_cell(c));
      continue;
    }
    const int width = s_.layout.column_width[c];
    cut_lines(texts_[c], width, cells_[c]);
    height = std::max(height, s_.code_page.unicode
                                  ? cells_[c].sub_lines.size()
                                  : (cells_[c].bytes.size() + static_cast<std::size_t>(width) - 1) /
                                        static_cast<std::size_t>(width));
  }
  return height;
}

void PagePrinter::cut_lines(std::string_view text, int width, Cell& cell) {
  if (!s_.code_page.unicode) {
    cell.bytes.clear();
    bool fresh = true;
    protect_wrap_points_by_lines(text, width, s_.code_page, inside_, fresh, cell.bytes);
    end_wrapped_lines(width, fresh, cell.bytes);
    return;
  }
  // The rows copy each sub-line from one text: the line ends go.
  wrap_lines_by_cells(text, width, s_.code_page, cell.sub_lines);
  cell.shown.clear();
  std::size_t from = 0;
  for (SubLine& sub : cell.sub_lines) {
    cell.shown += sub_line_text(text, from, sub.end);
    from = sub.end;
    sub.end = cell.shown.size();
  }
  cell.text = cell.shown;
}

bool PagePrinter::print_long_record(const ColumnSpans& spans, const WorkFileRange& range) {
  ++records_read_;
  const int columns = s_.layout.column_count;
  // Whether a double-byte character is open carries from one column to the next, so
  // each column's start is known only once the texts before it have been read.
  bool inside = false;
  bool ok = true;
  for (int c = 0; c < columns; ++c) {
    cursors_[c].start(spans.begin[c], spans.end[c], inside);
    if (s_.code_page.double_byte) {
      inside = inside_after_range(range, s_.code_page, spans.begin[c], spans.end[c], inside, ok);
    }
  }
  if (!ok) return false;

  if (headed_page_ != page_) print_head();
  std::size_t height = 0;
  const auto more = [&] {
    return std::any_of(cursors_.begin(), cursors_.end(),
                       [](const ColumnCursor& cursor) { return cursor.has_next(); });
  };
  for (; more(); ++height) {
    if (out_.failed()) return true;
    for (int c = 0; c < columns; ++c) {
      out_.write_as_is(bar_);
      const int cells = cursors_[c].write_next(range, out_);
      if (cells < 0) return false;
      out_.fill(' ', static_cast<std::size_t>(s_.layout.column_width[c] - cells));
    }
    out_.write_as_is(bar_);
    out_.put('\n');
  }
  end_record(height);
  return true;
}

void PagePrinter::end_record(std::size_t height) {
  line_counter_ += static_cast<std::int64_t>(height);
  if (line_counter_ >= s_.heading.lines_per_page || records_read_ == count_) {
    print_foot();
  } else {
    line(s_.frames.separator);
    ++line_counter_;
  }
}

void PagePrinter::print_row(std::size_t sub) {
  const int columns = s_.layout.column_count;
  // The row is built in the output buffer, or in row_ when that buffer is smaller than a
  // row: cells hold no LF, so nothing needs translating but the line end.
  char* const claimed = out_.claim(row_size_);
  if (claimed == nullptr) row_.resize(row_size_);
  char* o = claimed != nullptr ? claimed : row_.data();
  for (int c = 0; c < columns; ++c) {
    const auto width = static_cast<std::size_t>(s_.layout.column_width[c]);
    const std::string& cell = cells_[c].bytes;
    const std::size_t from = std::min(sub * width, cell.size());
    const std::size_t take = std::min(width, cell.size() - from);
    o = std::copy(bar_.begin(), bar_.end(), o);
    std::copy_n(cell.data() + from, take, o);
    std::fill_n(o + take, width - take, ' ');
    o += width;
  }
  o = std::copy(bar_.begin(), bar_.end(), o);
  if (out_.text_mode()) *o++ = '\r';
  *o = '\n';
  if (claimed == nullptr) out_.write_as_is(row_);
}

void PagePrinter::print_row_by_cells(std::size_t sub) {
  const int columns = s_.layout.column_count;
  // Where sub-line sub of each cell lies in its bytes, and the spaces that pad it.
  std::size_t size = bar_.size() + (out_.text_mode() ? 2 : 1);
  for (int c = 0; c < columns; ++c) {
    const Cell& cell = cells_[c];
    const auto width = static_cast<std::size_t>(s_.layout.column_width[c]);
    std::size_t from = 0;
    std::size_t to = 0;
    std::size_t cells = 0;
    if (sub < cell.sub_lines.size()) {
      from = sub == 0 ? 0 : cell.sub_lines[sub - 1].end;
      to = cell.sub_lines[sub].end;
      cells = static_cast<std::size_t>(cell.sub_lines[sub].cells);
    }
    slices_[c] = {from, to, width - cells};
    size += bar_.size() + (to - from) + (width - cells);
  }
  char* const claimed = out_.claim(size);
  if (claimed == nullptr) row_.resize(size);
  char* o = claimed != nullptr ? claimed : row_.data();
  for (int c = 0; c < columns; ++c) {
    const Slice& slice = slices_[c];
    o = std::copy(bar_.begin(), bar_.end(), o);
    o = std::copy(cells_[c].text.data() + slice.from, cells_[c].text.data() + slice.to, o);
    o = std::fill_n(o, slice.padding, ' ');
  }
  o = std::copy(bar_.begin(), bar_.end(), o);
  if (out_.text_mode()) *o++ = '\r';
  *o = '\n';
  if (claimed == nullptr) out_.write_as_is(row_);
}

void PagePrinter::print_head() {
  if (s_.form_feeds && page_ > 1) out_.put(kFormFeed);
  if (s_.heading.date_kind != 'N') {
    const std::size_t date_cells = text::text_cells(s_.code_page, s_.date_text);
    if (date_cells < table_width_) out_.fill(' ', table_width_ - date_cells);
    out_.write(s_.date_text);
  }
  line(s_.heading.title);
  line(s_.frames.top_rule);
  line(s_.frames.header_row);
  line(s_.heading.border_kind == 'B' ? s_.frames.bold_separator : s_.frames.separator);
  headed_page_ = page_;
  line_counter_ += 5;
}

void PagePrinter::print_foot() {
  line(s_.frames.bottom_rule);
  char number[32];
  const int length =
      std::snprintf(number, sizeof number, "- %lld -", static_cast<long long>(page_));
  const auto half_width = static_cast<std::int64_t>(table_width_ / 2);
  const std::int64_t spaces = half_width - length / 2;
  if (spaces > 0) out_.fill(' ', static_cast<std::size_t>(spaces));
  line(std::string_view(number, static_cast<std::size_t>(length)));
  line_counter_ = 0;
  ++page_;
}

void PagePrinter::finish() {
  char total[64];
  // (総件数:N)
  const int length =
      std::snprintf(total, sizeof total, "%lld)\n", static_cast<long long>(records_read_));
  out_.write(total_prefix_);
  out_.write(std::string_view(total, static_cast<std::size_t>(length)));
  if (s_.form_feeds) out_.put(kFormFeed);
}

}  // namespace

bool write_ruled_pages(const PageSetup& setup, std::int64_t record_count,
                       platform::ByteReader& work, platform::ByteWriter& out,
                       const PassLimits& limits) {
  PagePrinter printer(setup, record_count, out);
  const WorkFileRange range(work, limits.window, setup.heading.csv != text::CsvMode::Off);
  SpanCollector spans(setup.layout);
  // Records are printed where they lie in the reader's buffer; only one that a buffer
  // boundary cuts is put together in carry. One longer than limits.record is not held:
  // its texts are found as it goes by (collecting) and read back from the work file. A
  // last record without LF, which the data pass never writes, is taken as it stands.
  std::string carry;
  bool carrying = false;
  bool collecting = false;
  bool long_form = false;  // the mark of a long record came: the next one is one
  std::uint64_t record_begin = 0;
  std::uint64_t offset = 0;  // of the chunk's first byte in the work file
  // A listing that cannot be written is not rendered to its end.
  for (std::string_view chunk; !out.failed() && !(chunk = work.peek_chunk()).empty();) {
    const char* p = chunk.data();
    const char* const end = p + chunk.size();
    while (p < end && !out.failed()) {
      const std::uint64_t at = offset + static_cast<std::uint64_t>(p - chunk.data());
      const auto left = static_cast<std::size_t>(end - p);
      if (collecting) {
        const std::size_t used = spans.take(at, std::string_view(p, left));
        if (used > left) break;
        p += used;
        collecting = false;
        if (!printer.print_long_record(spans.spans(), range)) return false;
        continue;
      }
      const auto* lf = static_cast<const char*>(std::memchr(p, '\n', left));
      if (lf == nullptr) {
        if (!carrying) {
          carry.clear();
          record_begin = at;
        }
        if (carry.size() + left > limits.record) {
          spans.start(record_begin, long_form);
          long_form = false;
          spans.take(record_begin, carry);
          spans.take(at, std::string_view(p, left));
          carrying = false;
          collecting = true;
        } else {
          carry.append(p, end);
          carrying = true;
        }
        break;
      }
      std::string_view record(p, static_cast<std::size_t>(lf - p));
      if (carrying) {
        carry.append(p, lf);
        record = carry;
        carrying = false;
      }
      p = lf + 1;
      if (record.empty() && setup.long_records && !long_form) {
        long_form = true;
        continue;
      }
      printer.print_record(record, long_form);
      long_form = false;
    }
    work.skip(chunk.size());
    offset += chunk.size();
  }
  if (work.error()) return false;
  if (!out.failed()) {
    if (collecting) {
      spans.finish(offset);
      if (!printer.print_long_record(spans.spans(), range)) return false;
    } else if (carrying) {
      printer.print_record(carry, long_form);
    }
  }
  printer.finish();
  return true;
}

}  // namespace kavrile7
