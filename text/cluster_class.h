// SPDX-License-Identifier: MIT
#ifndef KAV_TEXT_CLUSTER_CLASS_H_
#define KAV_TEXT_CLUSTER_CLASS_H_

#include <cstdint>

namespace text {
namespace cluster_table {
#include "text/cluster_table.inc"
}  // namespace cluster_table

// The Grapheme_Cluster_Break values of UAX #29, in the order of the generated table.
enum class BreakClass : std::uint8_t {
  Other,
  CR,
  LF,
  Control,
  Extend,
  ZeroWidthJoiner,
  RegionalIndicator,
  Prepend,
  SpacingMark,
  L,
  V,
  T,
  LV,
  LVT,
};

// The Indic_Conjunct_Break values that rule GB9c reads.
enum class ConjunctClass : std::uint8_t { None, Linker, Consonant, Extend };

// What the clusters of a text and their cells need to know of a code point (see
// gen_cluster_table.cpp): its class bits as the generated table holds them.
struct CodePointClass {
  std::uint16_t bits = 0;

  constexpr BreakClass breaks() const { return static_cast<BreakClass>(bits & 0xF); }
  constexpr ConjunctClass conjunct() const { return static_cast<ConjunctClass>((bits >> 4) & 3); }
  constexpr bool pictographic() const { return (bits & 0x40) != 0; }    // Extended_Pictographic
  constexpr bool emoji() const { return (bits & 0x80) != 0; }           // Emoji
  constexpr bool modifier_base() const { return (bits & 0x100) != 0; }  // Emoji_Modifier_Base
  constexpr bool modifier() const { return (bits & 0x200) != 0; }       // Emoji_Modifier
  constexpr bool spacing_mark() const { return (bits & 0x400) != 0; }   // general category Mc
};

// The class of code point c (at most U+10FFFF).
constexpr CodePointClass code_point_class(char32_t c) {
  const std::uint8_t row = cluster_table::kClusterBlocks[c >> 8];
  return {cluster_table::kClusterClasses[cluster_table::kClusterRows[row][c & 0xFF]]};
}

// The class of bytes that stand for no character (under UTF-8 a byte that begins no
// well-formed sequence): a control, which no cluster holds with anything else.
inline constexpr CodePointClass kNoCharacterClass{static_cast<std::uint16_t>(BreakClass::Control)};

}  // namespace text

#endif  // KAV_TEXT_CLUSTER_CLASS_H_
