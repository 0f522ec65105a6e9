#include "text/unicode_width.h"

#include <cstdint>

namespace text {
namespace {

#include "text/unicode_width_table.inc"

// The classes of the table's two-bit entries.
constexpr unsigned kOneCell = 0;
constexpr unsigned kZeroCells = 1;
constexpr unsigned kTwoCells = 2;

}  // namespace

int code_point_cells(char32_t c, bool narrow_ambiguous) {
  if (c < 0x7F) return 1;  // ASCII, the most common by far
  if (c > 0x10FFFF) return 1;
  const std::uint8_t row = kWidthBlocks[c >> 8];
  const unsigned index = c & 0xFF;
  const unsigned cls = (kWidthRows[row][index >> 2] >> (2 * (index & 3))) & 3u;
  if (cls == kOneCell) return 1;
  if (cls == kZeroCells) return 0;
  if (cls == kTwoCells) return 2;
  return narrow_ambiguous ? 1 : 2;
}

const char* unicode_version() { return kUnicodeVersion; }

}  // namespace text
