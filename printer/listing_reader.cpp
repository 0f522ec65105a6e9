// SPDX-License-Identifier: MIT
#include "printer/listing_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "text/clusters.h"

namespace kavprint {

// Each word goes in by an xor, a multiply and an xor of the high half onto the low half, so the
// order of the words changes the result.
void ReadingDigest::mix(std::uint64_t word) {
  hash_ ^= word;
  hash_ *= 0xFF51AFD7ED558CCDu;
  hash_ ^= hash_ >> 32;
}

// Bytes go into pending_ lowest first until a word of eight is whole. While bytes_ is a multiple
// of eight, whole words are read straight from the input instead. For example, add(3) then add(10)
// pushes 3 bytes, then 5 more that finish word one, then 5, which is the same as add(13): one
// whole word, then 5 pushed.
void ReadingDigest::add(const char* bytes, std::size_t count) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes);
  const auto push = [&] {
    pending_ |= std::uint64_t{*p++} << (8 * (bytes_++ % 8));
    if (bytes_ % 8 == 0) {
      mix(pending_);
      pending_ = 0;
    }
    --count;
  };
  while (count > 0 && bytes_ % 8 != 0) push();
  for (; count >= 8; count -= 8, p += 8, bytes_ += 8) {
    std::uint64_t word = 0;
    // Builds the word from p[7] down to p[0], so p[0] lands in the lowest byte, the same place
    // push puts the first byte.
    for (int i = 7; i >= 0; --i) word = (word << 8) | p[i];
    mix(word);
  }
  while (count > 0) push();
}

// Mixing happens in a copy, so value() stays const and reading can go on. The part word and the
// byte count go in last, so input cut at a word boundary still gives a different value.
std::uint64_t ReadingDigest::value() const {
  ReadingDigest last = *this;
  last.mix(pending_);
  last.mix(bytes_);
  return last.hash_;
}

ListingReader::ListingReader(std::FILE* in, const text::CodePage& code_page, std::FILE* copy)
    : in_(in), copy_(copy), code_page_(code_page), buffer_(64 * 1024) {}

// Moves the unread bytes to the front before reading, so a character that starts at the end of one
// block is read whole with the next.
bool ListingReader::fill() {
  if (end_ - begin_ >= kLookahead || at_end_) return true;
  std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
  end_ -= begin_;
  begin_ = 0;
  while (end_ < kLookahead && !at_end_) {
    // Reads as much as the buffer has room for, not just kLookahead. The digest and the copy see
    // each block before any of it is decoded.
    const std::size_t n = std::fread(buffer_.data() + end_, 1, buffer_.size() - end_, in_);
    if (n == 0) {
      if (std::ferror(in_)) return false;
      at_end_ = true;
      break;
    }
    digest_.add(buffer_.data() + end_, n);
    // After the first failed write the copy is given up, so copy_error_ keeps the errno of that
    // first failure.
    if (copy_ != nullptr && !copy_failed_ &&
        std::fwrite(buffer_.data() + end_, 1, n, copy_) != n) {
      copy_failed_ = true;
      copy_error_ = errno;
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
  // A CR ends a line only when an LF follows at once. A CR that is the last byte of the input
  // becomes a character.
  if (p[0] == '\r' && n >= 2 && p[1] == '\n') {
    begin_ += 2;
    return ListingEvent::LineEnd;
  }
  if (p[0] == '\f') {
    ++begin_;
    return ListingEvent::PageBreak;
  }
  // The decoder may look at all n bytes; character_.bytes says how many it used, and the reader
  // moves past only those.
  character_ = text::decode_character(code_page_, std::string_view(p, n));
  begin_ += character_.bytes;
  return ListingEvent::Character;
}

// extent is only ever raised with max, so it keeps whatever larger values it held when passed in.
bool measure_extent(ListingReader& reader, ListingExtent& extent) {
  text::CellCounter cells(reader.code_page());
  long rows = 0;
  bool row_open = false;
  for (;;) {
    const ListingEvent event = reader.next();
    // Every event except a character or a read error closes the current line, so its width is
    // compared and the counter starts again.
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
        // A page counts its line ends plus one for a last line that has none: "ab\r\ncde" gives 1
        // + 1 = 2.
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
