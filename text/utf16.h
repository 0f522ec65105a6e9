// SPDX-License-Identifier: MIT
#ifndef KAV_TEXT_UTF16_H_
#define KAV_TEXT_UTF16_H_

#include <string>
#include <string_view>

namespace text {

// Turns UTF-16 text, given in pieces of any size, into UTF-8. A surrogate that is not one
// of a pair (a high one not followed by a low one, a low one alone) becomes U+FFFD, the
// replacement character, and so does a last byte that makes no code unit (an odd byte
// count). Every other code unit, U+0000 and the byte order mark U+FEFF included, is its
// UTF-8 form.
class Utf16Decoder {
 public:
  explicit Utf16Decoder(bool big_endian) : big_endian_(big_endian) {}

  // Appends the UTF-8 form of the text's next bytes to out; a code unit or a pair cut by
  // the end of bytes waits for the next piece.
  void decode(std::string_view bytes, std::string& out);

  // The text has ended: what waits becomes U+FFFD.
  void finish(std::string& out);

 private:
  void take(char16_t unit, std::string& out);

  bool big_endian_;
  int held_byte_ = -1;   // the first byte of a code unit, or -1
  char16_t high_ = 0;    // a high surrogate waiting for its low one, or 0
};

}  // namespace text

#endif  // KAV_TEXT_UTF16_H_
