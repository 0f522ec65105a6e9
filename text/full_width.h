// SPDX-License-Identifier: MIT
#ifndef KAV_TEXT_FULL_WIDTH_H_
#define KAV_TEXT_FULL_WIDTH_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "text/code_page.h"

namespace text {

// The full-width character of the same meaning as one half-width byte. Under code page
// 932, a byte in 20-7E or A1-DF gives a double-byte character, first byte in the high 8
// bits (always 81, 82 or 83); every other byte, and every byte under another code page,
// gives the byte itself. A result of 0x100 or more is therefore a full-width character.
std::uint16_t to_full_width(const CodePage& code_page, unsigned char b);

// The UTF-8 form of the full-width character that code page 932 gives for the half-width
// character c (U+0020..U+007E, or the half-width katakana U+FF61..U+FF9F): the code page
// 932 result of to_full_width through code page 932's Unicode mapping. Empty for every
// other code point.
std::string full_width_utf8(char32_t c);

// Under UTF-8 a keycap sequence (1️⃣: a digit, # or *, then VS16 and U+20E3 COMBINING
// ENCLOSING KEYCAP) is one character that the conversion leaves as it stands: its
// full-width digit would be no keycap. Whether b may begin one, and the bytes after it.
inline bool is_keycap_base(unsigned char b) {
  return (b >= '0' && b <= '9') || b == '#' || b == '*';
}
inline constexpr std::string_view kKeycapTail = "\xEF\xB8\x8F\xE2\x83\xA3";

// The keycap sequence at p, of which n bytes (n >= 1) are there: 1 when p begins one, 0
// when it begins none, -1 when the n bytes may be the start of one.
inline int keycap_at(const unsigned char* p, std::size_t n) {
  if (!is_keycap_base(p[0])) return 0;
  if (n >= 2 && p[1] != static_cast<unsigned char>(kKeycapTail[0])) return 0;
  const std::size_t tail = n - 1 < kKeycapTail.size() ? n - 1 : kKeycapTail.size();
  if (std::string_view(reinterpret_cast<const char*>(p + 1), tail) != kKeycapTail.substr(0, tail)) {
    return 0;
  }
  return tail == kKeycapTail.size() ? 1 : -1;
}

}  // namespace text

#endif  // KAV_TEXT_FULL_WIDTH_H_
