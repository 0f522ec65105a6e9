// SPDX-License-Identifier: MIT
#include "text/script_class.h"

#include <gtest/gtest.h>

namespace text {
namespace {

// Each case pairs one code point with the class the table must give it. Its text goes into the
// failure message, so a wrong entry names the character and the reason it was expected.
TEST(ScriptClassTest, Classes) {
  const struct {
    char32_t c;
    ScriptClass expected;
    // Used only as the failure text.
    const char* what;
  } cases[] = {
      {U'ب', ScriptClass::Shaped, "Arabic letter"},
      {0x064E, ScriptClass::Between, "Arabic fatha: Inherited"},
      {0x0660, ScriptClass::Shaped, "Arabic-Indic digit zero"},
      {U'ש', ScriptClass::Shaped, "Hebrew letter"},
      {U'क', ScriptClass::Shaped, "Devanagari letter"},
      {0x093F, ScriptClass::Shaped, "Devanagari vowel sign i"},
      {U'ক', ScriptClass::Shaped, "Bengali letter"},
      {U'ก', ScriptClass::Shaped, "Thai letter"},
      {0x0F40, ScriptClass::Shaped, "Tibetan letter"},
      {0x1820, ScriptClass::Shaped, "Mongolian letter"},
      {U' ', ScriptClass::Between, "space"},
      {0x3000, ScriptClass::Between, "ideographic space"},
      {U'7', ScriptClass::Between, "digit"},
      {0xFF17, ScriptClass::Between, "full-width digit"},
      {U',', ScriptClass::Between, "comma"},
      {0x060C, ScriptClass::Between, "Arabic comma: Common"},
      {0x0964, ScriptClass::Between, "danda: Common"},
      {0x0301, ScriptClass::Between, "combining acute: Inherited"},
      {0x200C, ScriptClass::Between, "zero width non-joiner"},
      {0x200D, ScriptClass::Between, "zero width joiner"},
      {U'a', ScriptClass::Other, "Latin"},
      {U'Ａ', ScriptClass::Other, "full-width Latin"},
      {U'α', ScriptClass::Other, "Greek"},
      {U'山', ScriptClass::Other, "Han"},
      {U'あ', ScriptClass::Other, "Hiragana"},
      {U'김', ScriptClass::Other, "Hangul"},
      {0x1161, ScriptClass::Other, "Hangul jungseong"},
      {U'│', ScriptClass::Other, "box drawing: a symbol"},
      {U'+', ScriptClass::Other, "math symbol"},
      {0x1F600, ScriptClass::Other, "emoji"},
      {0x0378, ScriptClass::Other, "unassigned"},
      {0x110000, ScriptClass::Other, "beyond Unicode"},
  };
  // EXPECT rather than ASSERT, so one wrong class does not hide the rest. The last case, 0x110000,
  // is answered by the range check in script_class before any lookup, while 0x0378 reads a table
  // entry.
  for (const auto& c : cases) {
    EXPECT_EQ(script_class(c.c), c.expected) << c.what;
  }
}

}  // namespace
}  // namespace text
