// SPDX-License-Identifier: MIT
#ifndef KAV_PRINTER_MISSING_FONTS_H_
#define KAV_PRINTER_MISSING_FONTS_H_

#include <set>
#include <string>
#include <string_view>

namespace kavprint {

// The Debian package with a font that has a glyph for code point c: the first of
// fonts-dejavu-core, fonts-noto-cjk, fonts-noto-core and fonts-noto-color-emoji whose fonts
// have it, by a table made from the character sets of their fonts
// (gen_font_coverage.cpp). Empty for a code point that none of them has (U+2B740, CJK
// extension D), for one of private use, which no package can be known to have, and for
// one to which no character is assigned (U+0378, U+FFFE), which no font has.
std::string_view font_package(char32_t c);

// The code points that no installed font had a glyph for, gathered over a run; bounded in
// size, counting the rest.
class MissingGlyphs {
 public:
  void add(char32_t c);
  bool empty() const { return code_points_.empty(); }
  // The message for standard error: one line per package, naming the code points
  // (U+XXXX) and the package that holds a font for them, or saying that none is known to;
  // empty when nothing was missing.
  std::string message() const;

 private:
  static constexpr std::size_t kMostNamed = 1000;
  std::set<char32_t> code_points_;
  bool more_ = false;
};

}  // namespace kavprint

#endif  // KAV_PRINTER_MISSING_FONTS_H_
