// SPDX-License-Identifier: MIT
#include "printer/missing_fonts.h"

#include <gtest/gtest.h>

namespace kavprint {
namespace {

// The cases cover each of the four packages and the empty answer for code points no package has,
// private use, unassigned code points and noncharacters.
TEST(MissingFontsTest, Packages) {
  const struct {
    char32_t c;
    const char* package;
  } cases[] = {
      {U'é', "fonts-dejavu-core"},        {U'Ω', "fonts-dejavu-core"},
      {U'Ж', "fonts-dejavu-core"},        {U'あ', "fonts-noto-cjk"},
      {U'山', "fonts-noto-cjk"},          {U'Ａ', "fonts-noto-cjk"},
      {U'김', "fonts-noto-cjk"},          {U'𠮷', "fonts-noto-cjk"},
      {U'🍣', "fonts-noto-color-emoji"},  {0x0E01, "fonts-noto-core"},  // Thai
      {0x0915, "fonts-noto-core"},        {0x0995, "fonts-noto-core"},  // Devanagari, Bengali
      {0x05D0, "fonts-dejavu-core"},      {0x0627, "fonts-dejavu-core"},  // Hebrew, Arabic
      {0x2B740, ""},                      {0x31350, ""},  // CJK extensions D and H: no font
      {0xE000, ""},                       {0x0378, ""},  // unassigned
      {0xFFFE, ""},                       {0x10FFFF, ""},  // noncharacters
  };
  for (const auto& c : cases) {
    // The failing code point is printed in hex.
    EXPECT_EQ(font_package(c.c), c.package) << std::hex << static_cast<unsigned>(c.c);
  }
}

// The message is empty before any add. 0xAC00 is added twice but named once, because the set keeps
// each code point once. Code points of one package share a line in ascending order.
TEST(MissingFontsTest, MessageNamesCodePointsAndPackages) {
  MissingGlyphs missing;
  EXPECT_EQ(missing.message(), "");
  missing.add(0xAC00);
  missing.add(0x1F363);
  missing.add(0xAC01);
  missing.add(0xAC00);
  missing.add(0xE000);
  missing.add(0x0378);
  missing.add(0x2B740);
  const std::string m = missing.message();
  // Each line is looked for on its own, so the test does not depend on the order of the lines.
  EXPECT_NE(m.find("U+AC00 U+AC01; drawn as boxes: install fonts-noto-cjk\n"), std::string::npos)
      << m;
  EXPECT_NE(m.find("U+1F363; drawn as boxes: install fonts-noto-color-emoji\n"), std::string::npos)
      << m;
  EXPECT_NE(m.find("U+E000 (private use"), std::string::npos) << m;
  EXPECT_NE(m.find("U+0378 (no character is assigned to them); drawn as boxes\n"),
            std::string::npos)
      << m;
  EXPECT_NE(m.find("U+2B740 (no packaged font is known to have them); drawn as boxes\n"),
            std::string::npos)
      << m;
}

// The message names the first thousand code points; a code point named already that comes
// again is no more, one past them is.
TEST(MissingFontsTest, MoreThanAreNamed) {
  MissingGlyphs missing;
  // 1000 distinct code points fill kMostNamed exactly. Adding two of them again leaves more_
  // false, because add accepts a code point it already holds.
  for (char32_t c = 0xAC00; c < 0xAC00 + 1000; ++c) missing.add(c);
  missing.add(0xAC00);
  missing.add(0xAC00 + 999);
  std::string m = missing.message();
  // 0xAC00 + 999 = 0xAFE7, the last one named.
  EXPECT_NE(m.find("U+AFE7;"), std::string::npos);  // the thousandth
  // On failure, shows the last 200 characters of the long message.
  EXPECT_EQ(m.find("and more"), std::string::npos) << m.substr(m.size() - 200);
  // The 1001st distinct code point is turned away and sets more_, so U+AFE8 is never named.
  missing.add(0xAC00 + 1000);
  m = missing.message();
  EXPECT_EQ(m.find("U+AFE8"), std::string::npos);
  EXPECT_NE(m.find("kavprint: and more characters that no installed font has\n"),
            std::string::npos);
}

}  // namespace
}  // namespace kavprint
