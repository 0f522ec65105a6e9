// SPDX-License-Identifier: MIT
#include "text/unicode_width.h"

#include <gtest/gtest.h>

#include <string>

namespace text {
namespace {

// Wide and narrow differ only for the ambiguous class. A case with equal columns therefore pins a
// class that the setting must not move, and a case with unequal columns shows that the ambiguous
// class was kept.
TEST(UnicodeWidthTest, CellsOfCodePoints) {
  const struct {
    const char* what;
    char32_t c;
    int wide;    // ambiguous characters two cells
    int narrow;  // ambiguous characters one cell
  } cases[] = {
      {"ASCII letter", U'A', 1, 1},
      {"TAB, a control character", U'\t', 1, 1},
      {"DEL", 0x7F, 1, 1},
      {"hiragana", 0x3042, 2, 2},
      {"half-width katakana", 0xFF71, 1, 1},
      {"full-width A", 0xFF21, 2, 2},
      {"ideographic space", 0x3000, 2, 2},
      {"CJK beyond code page 932", 0x20BB7, 2, 2},
      {"emoji", 0x1F600, 2, 2},
      {"Hangul syllable", 0xD55C, 2, 2},
      {"combining acute accent, East Asian Width A", 0x0301, 0, 0},
      {"combining voiced mark, East Asian Width W", 0x3099, 0, 0},
      {"enclosing circle", 0x20DD, 0, 0},
      {"zero width joiner", 0x200D, 0, 0},
      {"variation selector 16", 0xFE0F, 0, 0},
      {"Hangul jungseong", 0x1160, 0, 0},
      {"Hangul jongseong", 0x11FF, 0, 0},
      {"soft hyphen stays ambiguous", 0x00AD, 2, 1},
      {"box drawing light horizontal", 0x2500, 2, 1},
      {"Greek alpha", 0x03B1, 2, 1},
      {"e acute, ambiguous", 0x00E9, 2, 1},
      {"e with diaeresis, neutral", 0x00EB, 1, 1},
      {"unassigned in the CJK block", 0x9FFF, 2, 2},
      {"unassigned in plane 3", 0x3FFFD, 2, 2},
      {"private use, ambiguous", 0x10FFFD, 2, 1},
      {"the last code point, a noncharacter", 0x10FFFF, 1, 1},
  };
  // false counts ambiguous characters as two cells and true as one, matching the wide and narrow
  // columns. DEL, 0x7F, is the first code point past the ASCII shortcut, and 0x10FFFF is the last
  // one the table serves.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(code_point_cells(c.c, false), c.wide);
    EXPECT_EQ(code_point_cells(c.c, true), c.narrow);
  }
}

// The string comes from the included table, so this fails whenever the table names another
// version.
TEST(UnicodeWidthTest, VersionIsNamed) { EXPECT_EQ(std::string(unicode_version()), "15.0.0"); }

}  // namespace
}  // namespace text
