// SPDX-License-Identifier: MIT
#ifndef KAV_PRINTER_LISTING_READER_H_
#define KAV_PRINTER_LISTING_READER_H_

#include <cstdint>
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

// What one reading of a listing saw: how many bytes, and a digest of them, so that two
// readings of one file can be told apart where the file changed between them. The digest
// does not depend on how the bytes came in blocks.
class ReadingDigest {
 public:
  void add(const char* bytes, std::size_t count);
  // The same for equal bytes read, different (but for a chance of 2^-64) for others.
  std::uint64_t value() const;
  std::uint64_t bytes() const { return bytes_; }

 private:
  void mix(std::uint64_t word);

  std::uint64_t hash_ = 0x9E3779B97F4A7C15u;
  std::uint64_t pending_ = 0;  // the bytes of a word not yet mixed, the first lowest
  std::uint64_t bytes_ = 0;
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
  // errno of the first write of the copy that failed.
  int copy_error() const { return copy_error_; }

  // What the reader has read so far.
  const ReadingDigest& digest() const { return digest_; }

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
  int copy_error_ = 0;
  ReadingDigest digest_;
  text::Character character_{};
};

// Reads the rest of the listing and adds its widest line (in cells, its clusters measured
// as the code page's width settings say) and its longest page (in lines, a last line
// without its LF included) to extent. False on a read error.
bool measure_extent(ListingReader& reader, ListingExtent& extent);

}  // namespace kavprint

#endif  // KAV_PRINTER_LISTING_READER_H_
