// SPDX-License-Identifier: MIT
#include "printer/listing_reader.h"

#include <algorithm>
#include <cstring>

#include "text/clusters.h"

namespace kavprint {

ListingReader::ListingReader(std::FILE* in, const text::CodePage& code_page, std::FILE* copy)
    : in_(in), copy_(copy), code_page_(code_page), buffer_(64 * 1024) {}

bool ListingReader::fill() {
  if (end_ - begin_ >= kLookahead || at_end_) return true;
  std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
  end_ -= begin_;
  begin_ = 0;
  while (end_ < kLookahead && !at_end_) {
    const std::size_t n = std::fread(buffer_.data() + end_, 1, buffer_.size() - end_, in_);
    if (n == 0) {
      if (std::ferror(in_)) return false;
      at_end_ = true;
      break;
    }
    if (copy_ != nullptr && std::fwrite(buffer_.data() + end_, 1, n, copy_) != n) {
      copy_failed_ = true;
    }
    end_ += n;
  }
  return true;
}

ListingEvent ListingReader::next() {
  if (!fill()) return ListingEvent::ReadError;
  if (begin_ == end_) return ListingEvent::End;
  const char* p = buffer_.data() + begin_;
  const std::size_t n = end_ - begin_;
  if (p[0] == '\n') {
    ++begin_;
    return ListingEvent::LineEnd;
  }
  if (p[0] == '\r' && n >= 2 && p[1] == '\n') {
    begin_ += 2;
    return ListingEvent::LineEnd;
  }
  if (p[0] == '\f') {
    ++begin_;
    return ListingEvent::PageBreak;
  }
  character_ = text::decode_character(code_page_, std::string_view(p, n));
  begin_ += character_.bytes;
  return ListingEvent::Character;
}

bool measure_extent(ListingReader& reader, ListingExtent& extent) {
  text::CellCounter cells(reader.code_page());
  long rows = 0;
  bool row_open = false;
  for (;;) {
    const ListingEvent event = reader.next();
    if (event != ListingEvent::Character && event != ListingEvent::ReadError) {
      extent.widest_cells = std::max(extent.widest_cells, static_cast<long>(cells.cells()));
      cells = text::CellCounter(reader.code_page());
    }
    switch (event) {
      case ListingEvent::Character:
        cells.add(reader.character());
        row_open = true;
        break;
      case ListingEvent::LineEnd:
        ++rows;
        row_open = false;
        break;
      case ListingEvent::PageBreak:
      case ListingEvent::End:
        extent.longest_page = std::max(extent.longest_page, rows + (row_open ? 1 : 0));
        rows = 0;
        row_open = false;
        if (event == ListingEvent::End) return true;
        break;
      case ListingEvent::ReadError:
        return false;
    }
  }
}

}  // namespace kavprint
