#ifndef KAV_TEXT_UNICODE_WIDTH_H_
#define KAV_TEXT_UNICODE_WIDTH_H_

namespace text {

// The display cells of code point c (at most U+10FFFF), from the Unicode Character
// Database (see gen_width_table.cpp): 0 for combining and enclosing marks, format
// characters (but U+00AD) and the Hangul jamo U+1160..U+11FF; 2 for East Asian Width W
// and F, and for A (ambiguous) unless narrow_ambiguous; 1 for everything else, control
// characters included.
int code_point_cells(char32_t c, bool narrow_ambiguous);

// The version of the Unicode Character Database that the widths come from, "15.0.0".
const char* unicode_version();

}  // namespace text

#endif  // KAV_TEXT_UNICODE_WIDTH_H_
