// SPDX-License-Identifier: MIT
#include "formatter/long_record.h"

#include <algorithm>
#include <cstring>

#include "formatter/work_record.h"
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

std::uint64_t TextWindow::offset_of(std::size_t i) const {
  const auto doubled = std::lower_bound(escapes.begin(), escapes.end(), i) - escapes.begin();
  return from + i + static_cast<std::uint64_t>(doubled);
}

bool WorkFileRange::read(std::uint64_t from, std::uint64_t end, TextWindow& w) const {
  const auto size = static_cast<std::size_t>(std::min<std::uint64_t>(end - from, window_));
  w.raw.resize(size);
  for (std::size_t got = 0; got < size;) {
    const std::ptrdiff_t n = work_.read_at(from + got, w.raw.data() + got, size - got);
    if (n <= 0) return false;
    got += static_cast<std::size_t>(n);
  }
  w.from = from;
  w.text.clear();
  w.escapes.clear();
  if (!csv_) {
    w.text = w.raw;
    std::replace(w.text.begin(), w.text.end(), kEscapedVerticalTab, kFieldTerminator);
    w.to = from + size;
    return true;
  }
  std::size_t taken = 0;
  for (std::size_t at; (at = w.raw.find(kEscapedVerticalTab, taken)) != std::string::npos;) {
    if (at + 1 == size) break;  // its letter lies past the window: read with the next
    w.text.append(w.raw, taken, at - taken);
    w.escapes.push_back(w.text.size());
    w.text.push_back(w.raw[at + 1] == kCsvLineEnd ? '\n' : kFieldTerminator);
    taken = at + 2;
  }
  const std::size_t rest = size - taken - (size > taken && w.raw.back() == kEscapedVerticalTab);
  w.text.append(w.raw, taken, rest);
  w.to = from + taken + rest;
  return w.to > from;  // an escape that the range cuts: not one the data pass writes
}

bool WorkFileRange::copy(std::uint64_t from, std::uint64_t end,
                         platform::ByteWriter& out) const {
  TextWindow w;
  for (; from < end && !out.failed(); from = w.to) {
    if (!read(from, end, w)) return false;
    out.write_as_is(w.text);
  }
  return true;
}

bool inside_after_range(const WorkFileRange& range, const text::CodePage& code_page,
                        std::uint64_t begin, std::uint64_t end, bool inside, bool& ok) {
  TextWindow w;
  for (; begin < end; begin = w.to) {
    if (!range.read(begin, end, w)) {
      ok = false;
      return inside;
    }
    inside = text::inside_after_text(code_page, inside, w.text);
  }
  return inside;
}

void ColumnCursor::start(std::uint64_t begin, std::uint64_t end, bool inside) {
  pos_ = begin;
  end_ = end;
  inside_ = inside;
  fresh_ = true;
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
  const auto width = static_cast<int>(width_);
  while (cut_.size() - taken_ < width_ && pos_ < end_) {
    cut_.erase(0, taken_);
    taken_ = 0;
    if (!range.read(pos_, end_, window_)) return -1;
    pos_ = window_.to;
    if (lines_) {
      protect_wrap_points_by_lines(window_.text, width, code_page_, inside_, fresh_, cut_);
      if (pos_ == end_) end_wrapped_lines(width, fresh_, cut_);
    } else {
      protect_wrap_points(window_.text, width, code_page_, inside_, cut_);
    }
  }
  const std::size_t take = std::min(width_, cut_.size() - taken_);
  out.write_as_is(std::string_view(cut_).substr(taken_, take));
  taken_ += take;
  return static_cast<int>(take);
}

void ColumnCursor::wrap_window() {
  const auto width = static_cast<int>(width_);
  if (lines_) {
    wrap_lines_by_cells(window_.text, width, code_page_, sub_lines_);
  } else {
    wrap_by_cells(window_.text, width, code_page_, sub_lines_);
  }
}

int ColumnCursor::write_next_by_cells(const WorkFileRange& range, platform::ByteWriter& out) {
  if (next_ == certain_) {
    if (pos_ == end_) return 0;
    // The sub-lines of the next window. One is certain when the character that ended it
    // lies whole in the window (every character has at most four bytes), or when the
    // window holds the rest of the text.
    if (!range.read(pos_, end_, window_)) return -1;
    wrap_window();
    next_ = 0;
    certain_ = sub_lines_.size();
    if (window_.to < end_) {
      // A sub-line that a line end ends is certain as soon as the line end is there.
      const std::string_view text = window_.text;
      const auto is_certain = [&](std::size_t k) {
        const std::size_t from = k == 0 ? 0 : sub_lines_[k - 1].end;
        const std::size_t end = sub_lines_[k].end;
        return end + 4 <= text.size() || (lines_ && end > from && text[end - 1] == '\n');
      };
      while (certain_ > 0 && !is_certain(certain_ - 1)) --certain_;
      if (certain_ == 0) return write_long_sub_line(range, out);
    }
  }
  const std::size_t from = next_ == 0 ? 0 : sub_lines_[next_ - 1].end;
  const SubLine& sub = sub_lines_[next_++];
  out.write_as_is(sub_line_text(window_.text, from, sub.end));
  pos_ = window_.offset_of(sub.end);
  return sub.cells;
}

int ColumnCursor::write_long_sub_line(const WorkFileRange& range, platform::ByteWriter& out) {
  // A sub-line longer than a window (its characters followed by many that take no cells):
  // one character at a time, the window moving on while no character can be cut by its
  // end. A line end ends it too.
  const auto width = static_cast<int>(width_);
  int cells = 0;
  bool line_end = false;
  for (;;) {
    const std::string_view text = window_.text;
    const bool last = window_.to >= end_;
    const std::size_t safe = last ? text.size() : text.size() - 4;
    std::size_t i = 0;
    bool full = false;
    while (i < safe) {
      if (lines_ && text[i] == '\n') {
        line_end = true;
        break;
      }
      const text::CharacterSize c = text::first_character(code_page_, text.substr(i));
      if (cells + c.cells > width) {
        full = true;
        break;
      }
      cells += c.cells;
      i += c.bytes;
    }
    out.write_as_is(text.substr(0, i));
    pos_ = window_.offset_of(i + (line_end ? 1 : 0));
    if (full || line_end || pos_ >= end_) break;
    if (!range.read(pos_, end_, window_)) return -1;
  }
  sub_lines_.clear();
  certain_ = next_ = 0;
  if (line_end && pos_ == end_) {
    // The text ended at this line end: its last sub-line, empty, is still to come.
    window_.text.clear();
    window_.escapes.clear();
    window_.from = window_.to = pos_;
    sub_lines_.push_back({0, 0});
    certain_ = 1;
  }
  return cells;
}

}  // namespace kavrile7
