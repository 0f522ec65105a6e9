// SPDX-License-Identifier: MIT
#include "formatter/long_record.h"

#include <algorithm>
#include <cstring>

#include "text/cells.h"
#include "text/sjis_scanner.h"

namespace kavrile7 {

SpanCollector::SpanCollector(const ColumnLayout& layout) : column_count_(layout.column_count) {
  for (int j = 0; j < layout.column_count; ++j) {
    column_of_output_[j] = layout.output_item_order[j] - 1;
  }
}

void SpanCollector::start(std::uint64_t offset, bool long_form) {
  long_form_ = long_form;
  texts_ = 0;
  text_begin_ = offset;
  spans_ = ColumnSpans{};
}

void SpanCollector::close_text(std::uint64_t end) {
  if (texts_ < column_count_) {
    const int c = long_form_ ? column_of_output_[texts_] : texts_;
    spans_.begin[c] = text_begin_;
    spans_.end[c] = end;
    spans_.highest = std::max(spans_.highest, c);
  }
  ++texts_;
}

std::size_t SpanCollector::take(std::uint64_t offset, std::string_view bytes) {
  const auto* const lf = static_cast<const char*>(std::memchr(bytes.data(), '\n', bytes.size()));
  const std::size_t stop = lf != nullptr ? static_cast<std::size_t>(lf - bytes.data()) : bytes.size();
  for (std::size_t i = 0; (i = bytes.find(kFieldTerminator, i)) < stop; ++i) {
    close_text(offset + i);
    text_begin_ = offset + i + 1;
  }
  if (lf == nullptr) return bytes.size() + 1;
  // A text that ends at the record's end without its terminator is one too, unless it is
  // empty.
  if (offset + stop > text_begin_) close_text(offset + stop);
  return stop + 1;
}

bool WorkFileRange::read(std::uint64_t from, std::uint64_t end, std::string& buffer) const {
  const auto size = static_cast<std::size_t>(std::min<std::uint64_t>(end - from, window_));
  buffer.resize(size);
  for (std::size_t got = 0; got < size;) {
    const std::ptrdiff_t n = work_.read_at(from + got, buffer.data() + got, size - got);
    if (n <= 0) return false;
    got += static_cast<std::size_t>(n);
  }
  std::replace(buffer.begin(), buffer.end(), kEscapedVerticalTab, kFieldTerminator);
  return true;
}

bool WorkFileRange::copy(std::uint64_t from, std::uint64_t end,
                         platform::ByteWriter& out) const {
  std::string buffer;
  for (; from < end && !out.failed(); from += buffer.size()) {
    if (!read(from, end, buffer)) return false;
    out.write_as_is(buffer);
  }
  return true;
}

bool inside_after_range(const WorkFileRange& range, const text::CodePage& code_page,
                        std::uint64_t begin, std::uint64_t end, bool inside, bool& ok) {
  std::string buffer;
  for (; begin < end; begin += buffer.size()) {
    if (!range.read(begin, end, buffer)) {
      ok = false;
      return inside;
    }
    inside = text::inside_after_text(code_page, inside, buffer);
  }
  return inside;
}

void ColumnCursor::start(std::uint64_t begin, std::uint64_t end, bool inside) {
  pos_ = begin;
  end_ = end;
  inside_ = inside;
  cut_.clear();
  taken_ = 0;
  sub_lines_.clear();
  certain_ = 0;
  next_ = 0;
}

bool ColumnCursor::has_next() const {
  return pos_ < end_ || taken_ < cut_.size() || next_ < certain_;
}

int ColumnCursor::write_next(const WorkFileRange& range, platform::ByteWriter& out) {
  return code_page_.unicode ? write_next_by_cells(range, out) : write_next_bytes(range, out);
}

int ColumnCursor::write_next_bytes(const WorkFileRange& range, platform::ByteWriter& out) {
  // Every sub-line but the last is width bytes of the cut text. What is left of it always
  // begins at a sub-line's start, so the cut goes on from there as if from the text's.
  while (cut_.size() - taken_ < width_ && pos_ < end_) {
    cut_.erase(0, taken_);
    taken_ = 0;
    if (!range.read(pos_, end_, window_)) return -1;
    pos_ += window_.size();
    protect_wrap_points(window_, static_cast<int>(width_), code_page_, inside_, cut_);
  }
  const std::size_t take = std::min(width_, cut_.size() - taken_);
  out.write_as_is(std::string_view(cut_).substr(taken_, take));
  taken_ += take;
  return static_cast<int>(take);
}

int ColumnCursor::write_next_by_cells(const WorkFileRange& range, platform::ByteWriter& out) {
  if (next_ == certain_) {
    if (pos_ == end_) return 0;
    // The sub-lines of the next window. One is certain when the character that ended it
    // lies whole in the window (every character has at most four bytes), or when the
    // window holds the rest of the text.
    if (!range.read(pos_, end_, window_)) return -1;
    window_begin_ = pos_;
    wrap_by_cells(window_, static_cast<int>(width_), code_page_, sub_lines_);
    next_ = 0;
    certain_ = sub_lines_.size();
    if (pos_ + window_.size() < end_) {
      while (certain_ > 0 && sub_lines_[certain_ - 1].end + 4 > window_.size()) --certain_;
      if (certain_ == 0) return write_long_sub_line(range, out);
    }
  }
  const std::size_t from = next_ == 0 ? 0 : sub_lines_[next_ - 1].end;
  const SubLine& sub = sub_lines_[next_++];
  out.write_as_is(std::string_view(window_).substr(from, sub.end - from));
  pos_ = window_begin_ + sub.end;
  return sub.cells;
}

int ColumnCursor::write_long_sub_line(const WorkFileRange& range, platform::ByteWriter& out) {
  // A sub-line longer than a window (its characters followed by many that take no
  // cells): one character at a time, the window moving on while no character can be cut
  // by its end.
  const auto width = static_cast<int>(width_);
  int cells = 0;
  for (;;) {
    const bool last = pos_ + window_.size() >= end_;
    const std::size_t safe = last ? window_.size() : window_.size() - 4;
    std::size_t i = 0;
    bool full = false;
    while (i < safe) {
      const text::CharacterSize c =
          text::first_character(code_page_, std::string_view(window_).substr(i));
      if (cells + c.cells > width) {
        full = true;
        break;
      }
      cells += c.cells;
      i += c.bytes;
    }
    out.write_as_is(std::string_view(window_).substr(0, i));
    pos_ += i;
    if (full || pos_ >= end_) break;
    if (!range.read(pos_, end_, window_)) return -1;
  }
  sub_lines_.clear();
  certain_ = next_ = 0;
  return cells;
}

}  // namespace kavrile7
