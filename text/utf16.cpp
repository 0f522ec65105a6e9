// SPDX-License-Identifier: MIT
#include "text/utf16.h"

#include "text/utf8.h"

namespace text {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool is_high(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool is_low(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

}  // namespace

// An odd byte waits in held_byte_ and pairs with the first byte of the next piece, so where the
// pieces are cut does not change the output.
void Utf16Decoder::decode(std::string_view bytes, std::string& out) {
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (held_byte_ < 0) {
      held_byte_ = b;
      continue;
    }
    const auto first = static_cast<unsigned>(held_byte_);
    held_byte_ = -1;
    // Little-endian bytes 42 D8 give unit 0xD842, and the same bytes big-endian give 0x42D8.
    take(static_cast<char16_t>(big_endian_ ? (first << 8) | b : (b << 8) | first), out);
  }
}

// A waiting high surrogate is settled first. A low one completes the pair, for example D842 DFB7
// gives 0x10000 + (0x42 << 10) + 0x3B7 = 0x20BB7. Any other unit turns the high surrogate into
// U+FFFD and is then taken on its own.
void Utf16Decoder::take(char16_t unit, std::string& out) {
  if (high_ != 0) {
    if (is_low(unit)) {
      const char32_t high_bits = char32_t{high_} - char32_t{0xD800};
      const char32_t low_bits = char32_t{unit} - char32_t{0xDC00};
      append_utf8(0x10000 + (high_bits << 10) + low_bits, out);
      high_ = 0;
      return;
    }
    append_utf8(kReplacement, out);
    high_ = 0;
  }
  if (is_high(unit)) {
    high_ = unit;
  } else if (is_low(unit)) {
    append_utf8(kReplacement, out);
  } else {
    append_utf8(unit, out);
  }
}

void Utf16Decoder::finish(std::string& out) {
  // The high surrogate came before the odd byte, so its U+FFFD is written first.
  if (high_ != 0) append_utf8(kReplacement, out);
  if (held_byte_ >= 0) append_utf8(kReplacement, out);
  high_ = 0;
  held_byte_ = -1;
}

}  // namespace text
