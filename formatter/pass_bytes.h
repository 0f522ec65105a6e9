// SPDX-License-Identifier: MIT
#ifndef KAV_FORMATTER_PASS_BYTES_H_
#define KAV_FORMATTER_PASS_BYTES_H_

#include <array>
#include <cstdint>
#include <optional>

#include "formatter/heading_file.h"
#include "formatter/work_record.h"
#include "text/code_page.h"
#include "text/sjis_scanner.h"

// The data pass's parts. What each byte does there, as tables built once per run for its
// three loops.
namespace kavrile7::split {

// What a byte does, given the class the scanner gave it.
enum Action : std::uint8_t {
  kData,         // collected when its field is kept
  kDelimiter,    // ends the open field
  kDrop,         // a double quote in quote mode
  kLineEnd,      // LF, whatever its class
  kVerticalTab,  // data byte 0B, stored escaped
  kQuote,        // a double quote under a CSV reading
};

// Scanner states of code_page.next_state: 0 Control, 1 Single, 2 Lead, 3 Trail (outside,
// last class), 4 inside (Lead).
using ActionTable = std::array<std::array<std::uint8_t, 256>, text::kScannerStates>;

// The classifier loop's table: the action of byte b read in scanner state s is
// table[s][b]. A delimiter of several bytes is left to the loop that matches it.
ActionTable make_actions(const HeadingSpec& heading);

// Byte flags of the fast loop, which tracks only whether the scanner is inside a
// double-byte character. That is enough when the delimiter byte, read outside a character,
// is always Single or Control (a printable, kana or control byte) or never ends a field (a
// lead byte): then a byte's action depends on the byte and that one bit alone.
enum FastFlag : std::uint8_t { kLeadByte = 1, kTrailByte = 2, kSpecial = 4 };
struct FastFlags {
  std::array<std::uint8_t, 256> flags{};
  // The special bytes, each repeated in all eight bytes of a word, for testing eight data
  // bytes at once.
  std::array<std::uint64_t, 4> special_words{};
  int special_count = 0;
};

constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

// True when no byte of the word is zero (exact, not an estimate).
constexpr bool has_zero_byte(std::uint64_t v) { return ((v - kOnes) & ~v & kHighBits) != 0; }

// The fast loop's flags for the heading's delimiter and quote mode, or none when the
// delimiter does not suit it.
std::optional<FastFlags> make_fast_flags(const HeadingSpec& heading, const text::CodePage& cp);

#if defined(__SSE2__)
// The special bytes of the block loop, each tested in sixteen bytes at once; unused
// places repeat the first. The loop does not classify the bytes between special bytes:
// whether a character is open matters only before a delimiter or double quote, and it
// reads that back from there (text::inside_after_text), which needs every lead byte of the
// code page to be a trail byte.
struct BlockSets {
  std::array<unsigned char, 4> specials{};
  // Under a CSV reading: the delimiter is among them though it never ends a field (a lead
  // byte), for the quotes of plain output.
  bool delimiter_is_data = false;
};

// The block loop's special bytes, or none when the code page does not suit it.
// A delimited record keeps a data byte 0B as it is, so there 0B needs no look unless it
// is the delimiter.
std::optional<BlockSets> make_block_sets(const FastFlags& fast, const text::CodePage& cp,
                                         unsigned char delimiter, RecordForm form);

// The same for a CSV reading: LF, the double quote, the delimiter, and the one more byte
// that a record writes otherwise than as it came (0B in the terminated form, CR in the
// delimited form, which quotes a field that holds one).
std::optional<BlockSets> make_csv_block_sets(const FastFlags& fast, const text::CodePage& cp,
                                             unsigned char delimiter, RecordForm form);
#endif  // __SSE2__

}  // namespace kavrile7::split

#endif  // KAV_FORMATTER_PASS_BYTES_H_
