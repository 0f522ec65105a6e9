// SPDX-License-Identifier: MIT
// Makes the table of cluster-break classes, text/cluster_table.inc, from files of the
// Unicode Character Database:
//   gen_width_table --clusters UnicodeData.txt PropList.txt DerivedCoreProperties.txt
//     emoji-data.txt HangulSyllableType.txt IndicSyllabicCategory.txt Scripts.txt
// A class is what the extended grapheme clusters of UAX #29 and the cells of a cluster
// need to know of a code point:
// - its Grapheme_Cluster_Break value, derived from its general category and the other
//   properties as UAX #29 defines it for this version;
// - its Indic_Conjunct_Break value, derived as Unicode 15.1 defines it for rule GB9c: a
//   virama (Linker) or consonant (Consonant) of Indic_Syllabic_Category in Bengali,
//   Devanagari, Gujarati, Malayalam, Oriya or Telugu, and Extend for the other Extend
//   characters of a combining class other than 0 and for ZERO WIDTH JOINER;
// - whether it is Extended_Pictographic, Emoji, Emoji_Modifier_Base or Emoji_Modifier
//   (emoji-data.txt), and whether it is a spacing mark (general category Mc).
// The table has two stages, as the width table: for each block of 256 code points the
// number of its row, and the rows, a class number per code point; then the properties of
// each class number.

#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "text/ucd_files.h"

namespace {

constexpr std::uint32_t kBlock = 256;

// Grapheme_Cluster_Break values, in the order that text/cluster_class.h gives them.
enum Break : std::uint16_t {
  kOther,
  kCR,
  kLF,
  kControl,
  kExtend,
  kZwj,
  kRegionalIndicator,
  kPrepend,
  kSpacingMark,
  kL,
  kV,
  kT,
  kLV,
  kLVT,
};
// Indic_Conjunct_Break values.
enum Conjunct : std::uint16_t { kNone, kLinker, kConsonant, kConjunctExtend };

// The spacing marks (general category Mc) that UAX #29 leaves out of SpacingMark: the
// ones that do not stand after their base (Myanmar, Tai Tham, Tai Viet, Ahom).
bool is_spacing_mark_exception(std::uint32_t c) {
  return c == 0x102B || c == 0x102C || c == 0x1038 || (c >= 0x1062 && c <= 0x1064) ||
         (c >= 0x1067 && c <= 0x106D) || c == 0x1083 || (c >= 0x1087 && c <= 0x108C) ||
         c == 0x108F || (c >= 0x109A && c <= 0x109C) || c == 0x1A61 || c == 0x1A63 || c == 0x1A64 ||
         c == 0xAA7B || c == 0xAA7D || c == 0x11720 || c == 0x11721;
}

// The scripts whose conjuncts rule GB9c keeps together.
const std::set<std::string> kConjunctScripts = {"Bengali",   "Devanagari", "Gujarati",
                                                "Malayalam", "Oriya",      "Telugu"};

struct Sources {
  std::vector<std::string> category;
  std::vector<int> combining_class;
  std::vector<bool> regional_indicator, concatenation_mark;        // PropList.txt
  std::vector<bool> grapheme_extend, default_ignorable;            // DerivedCoreProperties.txt
  std::vector<bool> emoji, modifier, modifier_base, pictographic;  // emoji-data.txt
  std::vector<std::string> hangul, syllabic, script;
};

Break break_of(std::uint32_t c, const Sources& s) {
  const std::string& gc = s.category[c];
  if (c == 0x000D) return kCR;
  if (c == 0x000A) return kLF;
  if (c == 0x200D) return kZwj;
  if (s.syllabic[c] == "Consonant_Preceding_Repha" || s.syllabic[c] == "Consonant_Prefixed" ||
      s.concatenation_mark[c]) {
    return kPrepend;
  }
  if (s.grapheme_extend[c] || s.modifier[c]) return kExtend;
  if (gc == "Zl" || gc == "Zp" || gc == "Cc" || (gc == "Cn" && s.default_ignorable[c]) ||
      (gc == "Cf" && c != 0x200C)) {
    return kControl;
  }
  if (s.regional_indicator[c]) return kRegionalIndicator;
  if ((gc == "Mc" || c == 0x0E33 || c == 0x0EB3) && !is_spacing_mark_exception(c)) {
    return kSpacingMark;
  }
  const std::string& h = s.hangul[c];
  if (h == "L") return kL;
  if (h == "V") return kV;
  if (h == "T") return kT;
  if (h == "LV") return kLV;
  if (h == "LVT") return kLVT;
  return kOther;
}

Conjunct conjunct_of(std::uint32_t c, Break b, const Sources& s) {
  const bool script = kConjunctScripts.count(s.script[c]) != 0;
  if (script && s.syllabic[c] == "Virama") return kLinker;
  if (script && s.syllabic[c] == "Consonant") return kConsonant;
  if ((b == kExtend && s.combining_class[c] != 0) || b == kZwj) return kConjunctExtend;
  return kNone;
}

std::uint16_t class_bits(std::uint32_t c, const Sources& s) {
  const Break b = break_of(c, s);
  return static_cast<std::uint16_t>(b | conjunct_of(c, b, s) << 4 | s.pictographic[c] << 6 |
                                    s.emoji[c] << 7 | s.modifier_base[c] << 8 | s.modifier[c] << 9 |
                                    (s.category[c] == "Mc") << 10);
}

bool read_sources(char** files, Sources& s) {
  return ucd::read_unicode_data(files[0], s.category, s.combining_class) &&
         ucd::read_flags(files[1], "Regional_Indicator", s.regional_indicator) &&
         ucd::read_flags(files[1], "Prepended_Concatenation_Mark", s.concatenation_mark) &&
         ucd::read_flags(files[2], "Grapheme_Extend", s.grapheme_extend) &&
         ucd::read_flags(files[2], "Default_Ignorable_Code_Point", s.default_ignorable) &&
         ucd::read_flags(files[3], "Emoji", s.emoji) &&
         ucd::read_flags(files[3], "Emoji_Modifier", s.modifier) &&
         ucd::read_flags(files[3], "Emoji_Modifier_Base", s.modifier_base) &&
         ucd::read_flags(files[3], "Extended_Pictographic", s.pictographic) &&
         ucd::read_values(files[4], s.hangul) && ucd::read_values(files[5], s.syllabic) &&
         ucd::read_values(files[6], s.script);
}

}  // namespace

int write_cluster_table(int argc, char** argv) {
  if (argc != 9) {
    std::fprintf(stderr,
                 "usage: gen_width_table --clusters UnicodeData.txt PropList.txt "
                 "DerivedCoreProperties.txt emoji-data.txt HangulSyllableType.txt "
                 "IndicSyllabicCategory.txt Scripts.txt\n");
    return 2;
  }
  Sources sources;
  const std::string version = ucd::file_version(argv[4]);
  if (version.empty() || !read_sources(argv + 2, sources)) {
    std::fprintf(stderr, "gen_width_table: cannot read the files of --clusters\n");
    return 1;
  }

  // Class 0 is a character of no property, the most common.
  std::vector<std::uint16_t> classes = {0};
  std::map<std::uint16_t, std::uint8_t> class_of = {{0, 0}};
  using Row = std::array<std::uint8_t, kBlock>;
  std::vector<Row> rows;
  std::map<Row, std::size_t> row_of;
  std::vector<std::size_t> stage1;
  for (std::uint32_t block = 0; block < ucd::kCodePoints / kBlock; ++block) {
    Row row{};
    for (std::uint32_t i = 0; i < kBlock; ++i) {
      const std::uint16_t bits = class_bits(block * kBlock + i, sources);
      const auto [it, added] = class_of.emplace(bits, static_cast<std::uint8_t>(classes.size()));
      if (added) classes.push_back(bits);
      row[i] = it->second;
    }
    const auto [it, added] = row_of.emplace(row, rows.size());
    if (added) rows.push_back(row);
    stage1.push_back(it->second);
  }
  if (rows.size() > 256 || classes.size() > 256) {
    std::fprintf(stderr, "gen_width_table: %zu rows or %zu classes do not fit a byte\n",
                 rows.size(), classes.size());
    return 1;
  }

  std::printf("// Cluster-break classes of the Unicode code points, from the Unicode Character\n");
  std::printf("// Database %s (Indic_Conjunct_Break as Unicode 15.1 derives it). Generated by\n",
              version.c_str());
  std::printf("// text/gen_width_table.cpp --clusters; do not edit.\n\n");
  std::printf("// The properties of each class: bits 0-3 the Grapheme_Cluster_Break value, bits\n");
  std::printf("// 4-5 the Indic_Conjunct_Break value (see text/cluster_class.h), bit 6\n");
  std::printf("// Extended_Pictographic, 7 Emoji, 8 Emoji_Modifier_Base, 9 Emoji_Modifier, 10\n");
  std::printf("// general category Mc.\n");
  std::printf("inline constexpr std::uint16_t kClusterClasses[%zu] = {", classes.size());
  for (std::size_t i = 0; i < classes.size(); ++i) {
    std::printf("%s0x%03X,", i % 12 == 0 ? "\n    " : " ", classes[i]);
  }
  std::printf("\n};\n\n");
  std::printf("// The row of each block of 256 code points.\n");
  std::printf("inline constexpr std::uint8_t kClusterBlocks[%zu] = {", stage1.size());
  for (std::size_t i = 0; i < stage1.size(); ++i) {
    std::printf("%s%zu,", i % 24 == 0 ? "\n    " : " ", stage1[i]);
  }
  std::printf("\n};\n\n");
  std::printf("// The class of each code point of a block.\n");
  std::printf("inline constexpr std::uint8_t kClusterRows[%zu][%u] = {\n", rows.size(), kBlock);
  for (const Row& row : rows) {
    std::printf("    {");
    for (std::size_t i = 0; i < row.size(); ++i) {
      std::printf("%s%u,", i == 0 ? "" : (i % 24 == 0 ? "\n     " : " "), row[i]);
    }
    std::printf("},\n");
  }
  std::printf("};\n");
  return 0;
}
