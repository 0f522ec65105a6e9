// SPDX-License-Identifier: MIT
#ifndef KAV_TEXT_SCRIPT_CLASS_H_
#define KAV_TEXT_SCRIPT_CLASS_H_

#include <cstdint>

namespace text {
namespace script_table {
#include "text/script_class_table.inc"
}  // namespace script_table

// What a character's script asks of the one who sets it (see gen_width_table.cpp).
enum class ScriptClass : std::uint8_t {
  // A character of any other script, or a symbol: set on its own.
  Other = 0,
  // A character of a script that runs right to left or whose letters take their form or
  // their order from their neighbours (Arabic, Hebrew, the Indic scripts, Thai, ...):
  // set together with the characters of its word.
  Shaped = 1,
  // A space, digit, punctuation mark, combining mark or format character of no script of
  // its own: set with the shaped characters on both sides of it.
  Between = 2,
};

// The class of code point c; Other above U+10FFFF.
constexpr ScriptClass script_class(char32_t c) {
  if (c > 0x10FFFF) return ScriptClass::Other;
  const std::uint8_t row = script_table::kScriptBlocks[c >> 8];
  const unsigned index = c & 0xFF;
  return static_cast<ScriptClass>(
      (script_table::kScriptRows[row][index >> 2] >> (2 * (index & 3))) & 3u);
}

}  // namespace text

#endif  // KAV_TEXT_SCRIPT_CLASS_H_
