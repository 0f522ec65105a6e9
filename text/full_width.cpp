// SPDX-License-Identifier: MIT
#include "text/full_width.h"

#include <array>

#include "text/cp932_unicode.h"
#include "text/utf8.h"

namespace text {
namespace {

// One half-width byte and the double-byte code that replaces it, with the lead byte in the high 8
// bits.
struct Entry {
  unsigned char half;
  std::uint16_t full;
};

// Printable bytes that are neither digits nor letters.
constexpr Entry kSymbols[] = {
    {0x20, 0x8140}, {0x21, 0x8149}, {0x22, 0x8168}, {0x23, 0x8194}, {0x24, 0x8190}, {0x25, 0x8193},
    {0x26, 0x8195}, {0x27, 0x8166}, {0x28, 0x8169}, {0x29, 0x816A}, {0x2A, 0x8196}, {0x2B, 0x817B},
    {0x2C, 0x8143}, {0x2D, 0x817C}, {0x2E, 0x8144}, {0x2F, 0x815E}, {0x3A, 0x8146}, {0x3B, 0x8147},
    {0x3C, 0x8183}, {0x3D, 0x8181}, {0x3E, 0x8184}, {0x3F, 0x8148}, {0x40, 0x8197}, {0x5B, 0x816D},
    {0x5C, 0x818F}, {0x5D, 0x816E}, {0x5E, 0x814F}, {0x5F, 0x8151}, {0x60, 0x8165}, {0x7B, 0x816F},
    {0x7C, 0x8162}, {0x7D, 0x8170}, {0x7E, 0x8150},
};

// Half-width kana A1-DF, in byte order: always katakana, one byte at a time.
constexpr std::uint16_t kKana[0xDF - 0xA1 + 1] = {
    0x8142, 0x8175, 0x8176, 0x8141, 0x8145, 0x8392, 0x8340, 0x8342,  // A1-A8
    0x8344, 0x8346, 0x8348, 0x8383, 0x8385, 0x8387, 0x8362, 0x815B,  // A9-B0
    0x8341, 0x8343, 0x8345, 0x8347, 0x8349, 0x834A, 0x834C, 0x834E,  // B1-B8
    0x8350, 0x8352, 0x8354, 0x8356, 0x8358, 0x835A, 0x835C, 0x835E,  // B9-C0
    0x8360, 0x8363, 0x8365, 0x8367, 0x8369, 0x836A, 0x836B, 0x836C,  // C1-C8
    0x836D, 0x836E, 0x8371, 0x8374, 0x8377, 0x837A, 0x837D, 0x837E,  // C9-D0
    0x8380, 0x8381, 0x8382, 0x8384, 0x8386, 0x8388, 0x8389, 0x838A,  // D1-D8
    0x838B, 0x838C, 0x838D, 0x838F, 0x8393, 0x814A, 0x814B,          // D9-DF
};

// Every entry starts as its own byte, so bytes with no full-width form map to themselves. Digits
// and capitals add 0x821F, so 'A' 0x41 becomes 0x8260 and '0' 0x30 becomes 0x824F; small letters
// add 0x8220, so 'a' 0x61 becomes 0x8281. The symbols and kana then overwrite their own bytes.
constexpr std::array<std::uint16_t, 256> make_table() {
  std::array<std::uint16_t, 256> t{};
  for (int b = 0; b < 256; ++b) t[b] = static_cast<std::uint16_t>(b);
  for (int b = '0'; b <= '9'; ++b) t[b] = static_cast<std::uint16_t>(b + 0x821F);
  for (int b = 'A'; b <= 'Z'; ++b) t[b] = static_cast<std::uint16_t>(b + 0x821F);
  for (int b = 'a'; b <= 'z'; ++b) t[b] = static_cast<std::uint16_t>(b + 0x8220);
  for (const Entry& e : kSymbols) t[e.half] = e.full;
  for (int b = 0xA1; b <= 0xDF; ++b) t[b] = kKana[b - 0xA1];
  return t;
}

constexpr std::array<std::uint16_t, 256> kTable = make_table();

}  // namespace

// Only code pages with has_full_width convert; under any other code page every byte comes back
// below 0x100.
std::uint16_t to_full_width(const CodePage& code_page, unsigned char b) {
  return code_page.has_full_width ? kTable[b] : b;
}

std::string full_width_utf8(char32_t c) {
  int b;
  // The code point becomes a table index. ASCII keeps its value, and half-width katakana shift
  // onto A1-DF, so U+FF71 gives 0x10 + 0xA1 = 0xB1.
  if (c >= 0x20 && c <= 0x7E) {
    b = static_cast<int>(c);
  } else if (c >= 0xFF61 && c <= 0xFF9F) {
    b = static_cast<int>(c - 0xFF61) + 0xA1;
  } else {
    return "";
  }
  // kTable is read with no code page check, so the result is always the code page 932 form.
  const std::uint16_t full = kTable[b];
  std::string utf8;
  // The double-byte code is split into lead and trail bytes for cp932_code_point, and that code
  // point is appended as UTF-8.
  text::append_utf8(text::cp932_code_point(static_cast<unsigned char>(full >> 8),
                                           static_cast<unsigned char>(full & 0xFF)),
                    utf8);
  return utf8;
}

}  // namespace text
