#include "formatter/ruled_pages.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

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
  // points, every sub-line but the last width bytes. Under UTF-8 the text unescaped, when
  // it held an escaped byte.
  std::string bytes;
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
        cells_(static_cast<std::size_t>(setup.layout.column_count)),
        slices_(static_cast<std::size_t>(setup.layout.column_count)),
        table_width_(text::text_cells(setup.code_page, setup.frames.top_rule)),
        total_prefix_(text::own_text(setup.code_page, "(\x91\x8D\x8C\x8F\x90\x94:")) {
    row_size_ = bar_.size();
    for (int c = 0; c < setup.layout.column_count; ++c) {
      row_size_ += bar_.size() + static_cast<std::size_t>(setup.layout.column_width[c]);
    }
    row_size_ += out.text_mode() ? 2 : 1;  // the line end
  }

  void print_record(std::string_view record);
  void finish();

 private:
  void print_head();
  // Prints sub-line sub of the cells, bars and padding included.
  void print_row(std::size_t sub);
  // The same, for cells cut by display cells (UTF-8).
  void print_row_by_cells(std::size_t sub);
  void print_foot();
  void line(std::string_view text) {
    out_.write(text);
    out_.put('\n');
  }

  const PageSetup& s_;
  const std::int64_t count_;
  platform::ByteWriter& out_;
  const std::string_view bar_;
  bool inside_ = false;  // a double-byte character is open; carried across a record's columns
  std::vector<Cell> cells_;
  std::string unescaped_;  // a column text with data bytes 0B put back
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

void PagePrinter::print_record(std::string_view record) {
  ++records_read_;
  // Split into column texts, unescaping data bytes 0B; columns past the record stay empty.
  const int columns = s_.layout.column_count;
  inside_ = false;  // every record starts outside a character
  std::size_t height = 0;
  std::size_t pos = 0;
  const bool escapes = record.find(kEscapedVerticalTab) != std::string_view::npos;
  for (int c = 0; c < columns; ++c) {
    std::string_view text;
    if (pos < record.size()) {
      const std::size_t stop = find_terminator(record, pos);
      text = record.substr(pos, stop - pos);
      pos = stop + 1;
      if (escapes && text.find(kEscapedVerticalTab) != std::string_view::npos) {
        // Under UTF-8 the rows are printed from the text itself, which therefore goes into
        // the cell's own buffer.
        std::string& unescaped = s_.code_page.unicode ? cells_[c].bytes : unescaped_;
        unescaped.assign(text);
        for (char& ch : unescaped) {
          if (ch == kEscapedVerticalTab) ch = kFieldTerminator;
        }
        text = unescaped;
      }
    }
    const auto width = static_cast<std::size_t>(s_.layout.column_width[c]);
    Cell& cell = cells_[c];
    if (s_.code_page.unicode) {
      cell.text = text;
      wrap_by_cells(text, static_cast<int>(width), s_.code_page, cell.sub_lines);
      height = std::max(height, cell.sub_lines.size());
    } else {
      cell.bytes.clear();
      protect_wrap_points(text, static_cast<int>(width), s_.code_page, inside_, cell.bytes);
      height = std::max(height, (cell.bytes.size() + width - 1) / width);
    }
  }

  if (headed_page_ != page_) print_head();
  for (std::size_t sub = 0; sub < height; ++sub) {
    if (s_.code_page.unicode) {
      print_row_by_cells(sub);
    } else {
      print_row(sub);
    }
  }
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
                       platform::ByteReader& work, platform::ByteWriter& out) {
  PagePrinter printer(setup, record_count, out);
  // Records are printed where they lie in the reader's buffer; only one that a buffer
  // boundary cuts is put together in carry. A last record without LF, which the data pass
  // never writes, is taken as it stands.
  std::string carry;
  bool carrying = false;
  // A listing that cannot be written is not rendered to its end.
  for (std::string_view chunk; !out.failed() && !(chunk = work.peek_chunk()).empty();) {
    const char* p = chunk.data();
    const char* const end = p + chunk.size();
    while (p < end && !out.failed()) {
      const auto* lf =
          static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
      if (lf == nullptr) {
        if (!carrying) carry.clear();
        carry.append(p, end);
        carrying = true;
        break;
      }
      if (carrying) {
        carry.append(p, lf);
        printer.print_record(carry);
        carrying = false;
      } else {
        printer.print_record(std::string_view(p, static_cast<std::size_t>(lf - p)));
      }
      p = lf + 1;
    }
    work.skip(chunk.size());
  }
  if (work.error()) return false;
  if (carrying && !out.failed()) printer.print_record(carry);
  printer.finish();
  return true;
}

}  // namespace kavrile7
