// SPDX-License-Identifier: MIT
#ifndef KAV_PRINTER_LISTING_READER_H_
#define KAV_PRINTER_LISTING_READER_H_

#include <cstdio>
#include <string_view>
#include <vector>

#include "printer/page_layout.h"
#include "text/character.h"
#include "text/code_page.h"

namespace kavprint {

// What the reader found next in a listing.
enum class ListingEvent {
  Character,  // a character (see ListingReader::character)
  LineEnd,    // LF, or CR LF
  PageBreak,  // a form feed
  End,        // the end of the input
  ReadError,  // the input could not be read
};

// Reads a listing from a stream in blocks, character by character as the code page reads
// them, in memory that does not grow with the input. Every byte but LF, the CR before an
// LF and the form feed belongs to a character: the other control bytes are characters
// of one cell, and bytes that decode to nothing stand in characters with no code point.
class ListingReader {
 public:
  // Reads in from where it stands; copy, when not null, gets every byte read, so that a
  // stream that can be read once can be read again from it. Both must outlive the reader.
  ListingReader(std::FILE* in, const text::CodePage& code_page, std::FILE* copy = nullptr);

  ListingEvent next();

  // The character of the last Character event.
  const text::Character& character() const { return character_; }

  // Whether the copy could not be written.
  bool copy_failed() const { return copy_failed_; }

  const text::CodePage& code_page() const { return code_page_; }

 private:
  // Makes at least kLookahead bytes available unless the input ends first; false on a
  // read error.
  bool fill();

  static constexpr std::size_t kLookahead = 4;  // the longest character, in bytes

  std::FILE* in_;
  std::FILE* copy_;
  const text::CodePage& code_page_;
  std::vector<char> buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool at_end_ = false;
  bool copy_failed_ = false;
  text::Character character_{};
};

// Reads the rest of the listing and adds its widest line (in cells, its clusters measured
// as the code page's width settings say) and its longest page (in lines, a last line
// without its LF included) to extent. False on a read error.
bool measure_extent(ListingReader& reader, ListingExtent& extent);

}  // namespace kavprint

#endif  // KAV_PRINTER_LISTING_READER_H_
