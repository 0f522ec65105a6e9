#ifndef KAV_TEXT_UTF8_H_
#define KAV_TEXT_UTF8_H_

#include <cstddef>
#include <string>

namespace text {

// The length of the well-formed UTF-8 sequence that begins at p, of which n bytes are
// there (n >= 1): 1 to 4. 0 when the byte at p begins none: a continuation byte, C0, C1
// or F5 to FF, an overlong form, a surrogate, a code point above U+10FFFF, or a sequence
// cut short by another byte or by the end of the n bytes. Such a byte stands for itself:
// one byte, one cell, kept exactly as it is.
inline int utf8_sequence_length(const unsigned char* p, std::size_t n) {
  const unsigned char b = p[0];
  if (b < 0x80) return 1;
  int length;
  unsigned char low = 0x80;  // the bounds of the second byte
  unsigned char high = 0xBF;
  if (b >= 0xC2 && b <= 0xDF) {
    length = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    length = 3;
    if (b == 0xE0) low = 0xA0;   // overlong below U+0800
    if (b == 0xED) high = 0x9F;  // surrogates U+D800..U+DFFF
  } else if (b >= 0xF0 && b <= 0xF4) {
    length = 4;
    if (b == 0xF0) low = 0x90;   // overlong below U+10000
    if (b == 0xF4) high = 0x8F;  // above U+10FFFF
  } else {
    return 0;
  }
  if (n < static_cast<std::size_t>(length) || p[1] < low || p[1] > high) return 0;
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
