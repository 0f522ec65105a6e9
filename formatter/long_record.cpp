// SPDX-License-Identifier: MIT
#include "formatter/long_record.h"

#include <algorithm>
#include <cstring>

#include "formatter/work_record.h"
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
  wrapper_ = CellWrapper(static_cast<int>(width_), code_page_, lines_);
  text_.clear();
  text_begin_ = 0;
  written_ = 0;
  cut_end_ = 0;
  finished_ = begin == end;
  sub_lines_.clear();
  next_ = 0;
}

bool ColumnCursor::has_next() const {
  if (code_page_.unicode) return next_ < sub_lines_.size() || !finished_;
  return pos_ < end_ || taken_ < cut_.size();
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

int ColumnCursor::write_next_by_cells(const WorkFileRange& range, platform::ByteWriter& out) {
  for (;;) {
    if (next_ < sub_lines_.size()) {
      const SubLine& sub = sub_lines_[next_++];
      out.write_as_is(sub_line_text(text_, written_ - text_begin_, sub.end - text_begin_));
      written_ = sub.end;
      if (next_ == sub_lines_.size()) {
        sub_lines_.clear();
        next_ = 0;
      }
      return sub.cells;
    }
    if (finished_) return 0;
    // What has been cut of the open sub-line is its own, whatever comes after it (a line
    // end is cut with the end of its sub-line).
    if (cut_end_ > written_) {
      out.write_as_is(std::string_view(text_).substr(written_ - text_begin_, cut_end_ - written_));
      written_ = cut_end_;
    }
    // What has been written leaves text_ once, before the next window comes, not with each
    // sub-line: a window holds thousands of them in a narrow column.
    text_.erase(0, written_ - text_begin_);
    text_begin_ = written_;
    if (pos_ < end_) {
      if (!range.read(pos_, end_, window_)) return -1;
      pos_ = window_.to;
      text_ += window_.text;
    }
    const bool more = pos_ < end_;
    cut_end_ += wrapper_.cut(std::string_view(text_).substr(cut_end_ - text_begin_), more,
                             sub_lines_);
    if (!more) {
      wrapper_.finish(sub_lines_);
      finished_ = true;
    }
  }
}

}  // namespace kavrile7
