// SPDX-License-Identifier: MIT
#include "text/cp932_unicode.h"

#include <cstdint>

#include "text/utf8.h"

namespace text {
namespace {

#include "text/cp932_unicode_table.inc"

constexpr char32_t kReplacement = 0xFFFD;

bool is_lead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

}  // namespace

// A single byte must come with trail 0. A1-DF map in order from U+FF61, so B1 gives U+FF71. Leads
// 81-9F give rows 0-30 and E0-FC rows 31 on (E0 is row 31). Trails outside 40-FC give 0.
char32_t cp932_code_point(unsigned char lead, unsigned char trail) {
  if (!is_lead(lead)) {
    if (trail != 0) return 0;
    if (lead < 0x80) return lead;
    if (lead >= 0xA1 && lead <= 0xDF) return 0xFF61 + (lead - 0xA1);
    return 0;
  }
  if (trail < 0x40 || trail > 0xFC) return 0;
  const int index = lead <= 0x9F ? lead - 0x81 : lead - 0xE0 + 31;
  return kCp932DoubleByte[index][trail - 0x40];
}

std::string utf8_from_cp932(std::string_view cp932) {
  std::string out;
  out.reserve(cp932.size() * 3 / 2);
  for (std::size_t i = 0; i < cp932.size();) {
    const auto b = static_cast<unsigned char>(cp932[i]);
    char32_t c = 0;
    // A lead with no valid trail, or at the end, takes one byte. The next byte is then read on its
    // own.
    if (is_lead(b)) {
      if (i + 1 < cp932.size()) c = cp932_code_point(b, static_cast<unsigned char>(cp932[i + 1]));
      i += c != 0 ? 2 : 1;
    } else {
      c = cp932_code_point(b, 0);
      ++i;
    }
    // Byte 0 maps to U+0000, which looks like "no character", so it is let through.
    append_utf8(c != 0 || b == 0 ? c : kReplacement, out);
  }
  return out;
}

}  // namespace text
