// SPDX-License-Identifier: MIT
#ifndef KAV_PRINTER_MISSING_FONTS_H_
#define KAV_PRINTER_MISSING_FONTS_H_

#include <set>
#include <string>
#include <string_view>

namespace kavprint {

// The Debian package with a font that has a glyph for code point c: the Japanese gothic
// for kana, kanji and full-width forms, the CJK fonts for Hangul and the rarer CJK
// ideographs, the colour emoji font for emoji, the monospaced Latin font for Latin,
// Greek, Cyrillic and symbols, the Noto fonts for every other script. Empty for a code
// point of private use, which no package can be known to have, and for one to which no
// character is assigned (U+0378, U+FFFE), which no font has.
std::string_view font_package(char32_t c);

// The code points that no installed font had a glyph for, gathered over a run; bounded in
// size, counting the rest.
class MissingGlyphs {
 public:
  void add(char32_t c);
  bool empty() const { return code_points_.empty(); }
  // The message for standard error: one line per package, naming the code points
  // (U+XXXX) and the package that holds a font for them; empty when nothing was missing.
  std::string message() const;

 private:
  static constexpr std::size_t kMostNamed = 1000;
  std::set<char32_t> code_points_;
  bool more_ = false;
};

}  // namespace kavprint

#endif  // KAV_PRINTER_MISSING_FONTS_H_
