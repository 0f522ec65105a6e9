// SPDX-License-Identifier: MIT
#ifndef KAV_FULLWIDTH_FULL_WIDTH_UTF8_H_
#define KAV_FULLWIDTH_FULL_WIDTH_UTF8_H_

#include <optional>

#include "platform/text_stream.h"

namespace fullwidth {

// Modes 1 and 2 under UTF-8: the same conversions as under code page 932 (see
// full_width_pass.h), of the same characters, each into the UTF-8 form of its code page
// 932 result: U+0020..U+007E and the half-width katakana U+FF61..U+FF9F. A keycap
// sequence (a digit, # or * with VS16 and U+20E3) stays as it stands, and the marks of a
// cluster whose base is converted stay after it. Every other character, and every byte
// that begins no well-formed sequence, is copied as it stands. A character cut by a buffer
// boundary is converted whole.
void convert_item_names_utf8(platform::ByteReader& in, platform::ByteWriter& out);
void convert_fields_utf8(std::optional<unsigned char> delimiter, bool quote_mode,
                         platform::ByteReader& in, platform::ByteWriter& out);

}  // namespace fullwidth

#endif  // KAV_FULLWIDTH_FULL_WIDTH_UTF8_H_
