// SPDX-License-Identifier: MIT
#ifndef KAV_TEXT_CP932_UNICODE_H_
#define KAV_TEXT_CP932_UNICODE_H_

#include <string>
#include <string_view>

namespace text {

// The code point of a code page 932 character: a single byte (lead 0 is not used; pass
// the byte as lead with trail 0) or a double-byte character. 0 when the bytes are no
// character of the code page. The mapping is Microsoft's, as the C library's CP932
// conversion has it (see gen_cp932_table.cpp).
char32_t cp932_code_point(unsigned char lead, unsigned char trail);

// The UTF-8 form of code page 932 text: the programs' own texts (messages, usage texts,
// rules, the date and page lines) under the UTF-8 code page. A byte that begins no
// character becomes U+FFFD; the programs' texts hold none.
std::string utf8_from_cp932(std::string_view cp932);

}  // namespace text

#endif  // KAV_TEXT_CP932_UNICODE_H_
