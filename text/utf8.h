// SPDX-License-Identifier: MIT
#ifndef KAV_TEXT_UTF8_H_
#define KAV_TEXT_UTF8_H_

#include <cstddef>
#include <string>

namespace text {

// The bytes of the well-formed UTF-8 sequences that b begins: 1 for an ASCII byte, 2 to 4
// for a lead byte, 0 for a byte that begins none (a continuation byte, C0, C1, F5 to FF).
inline int utf8_lead_length(unsigned char b) {
  if (b < 0x80) return 1;
  if (b >= 0xC2 && b <= 0xDF) return 2;
  if (b >= 0xE0 && b <= 0xEF) return 3;
  if (b >= 0xF0 && b <= 0xF4) return 4;
  return 0;
}

// Whether b may stand second in a sequence that lead begins (a lead byte): a continuation
// byte, within the narrower bounds that keep E0 and F0 from overlong forms, ED from the
// surrogates U+D800..U+DFFF and F4 from code points above U+10FFFF.
inline bool utf8_second_byte_allowed(unsigned char lead, unsigned char b) {
  switch (lead) {
    case 0xE0:
      return b >= 0xA0 && b <= 0xBF;
    case 0xED:
      return b >= 0x80 && b <= 0x9F;
    case 0xF0:
      return b >= 0x90 && b <= 0xBF;
    case 0xF4:
      return b >= 0x80 && b <= 0x8F;
    default:
      return b >= 0x80 && b <= 0xBF;
  }
}

// The length of the well-formed UTF-8 sequence that begins at p, of which n bytes are
// there (n >= 1): 1 to 4. 0 when the byte at p begins none: a continuation byte, C0, C1
// or F5 to FF, an overlong form, a surrogate, a code point above U+10FFFF, or a sequence
// cut short by another byte or by the end of the n bytes. Such a byte stands for itself:
// one byte, one cell, kept exactly as it is.
inline int utf8_sequence_length(const unsigned char* p, std::size_t n) {
  const int length = utf8_lead_length(p[0]);
  if (length <= 1) return length;
  if (n < static_cast<std::size_t>(length) || !utf8_second_byte_allowed(p[0], p[1])) return 0;
  for (int i = 2; i < length; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
  }
  return length;
}

// The code point of a well-formed sequence of length bytes (see utf8_sequence_length).
inline char32_t utf8_decode(const unsigned char* p, int length) {
  switch (length) {
    case 1:
      return p[0];
    case 2:
      return (char32_t{p[0] & 0x1Fu} << 6) | (p[1] & 0x3Fu);
    case 3:
      return (char32_t{p[0] & 0x0Fu} << 12) | (char32_t{p[1] & 0x3Fu} << 6) | (p[2] & 0x3Fu);
    default:
      return (char32_t{p[0] & 0x07u} << 18) | (char32_t{p[1] & 0x3Fu} << 12) |
             (char32_t{p[2] & 0x3Fu} << 6) | (p[3] & 0x3Fu);
  }
}

// Appends the UTF-8 form of code point c (at most U+10FFFF, no surrogate) to out.
void append_utf8(char32_t c, std::string& out);

}  // namespace text

#endif  // KAV_TEXT_UTF8_H_
