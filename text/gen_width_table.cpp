// SPDX-License-Identifier: MIT
// Makes the display-width table of text/unicode_width_table.inc from two files of the
// Unicode Character Database:
//   gen_width_table EastAsianWidth.txt UnicodeData.txt > unicode_width_table.inc
// Debian's unicode-data package installs them in /usr/share/unicode. The classes, one
// per code point:
// - zero cells: general categories Mn, Me and Cf (but U+00AD SOFT HYPHEN, which is
//   printed), and the Hangul jungseong and jongseong U+1160..U+11FF, which join the
//   syllable before them;
// - two cells: East Asian Width W or F;
// - ambiguous: East Asian Width A (two cells unless ambiguous characters are narrow);
// - one cell: everything else.
// The table has two stages: for each block of 256 code points the number of its row,
// and the rows, four classes to a byte; equal blocks share a row.
//
// With --scripts it makes the script classes of text/script_class_table.inc instead, in
// the same two stages, from Scripts.txt and UnicodeData.txt:
//   gen_width_table --scripts Scripts.txt UnicodeData.txt > script_class_table.inc
// - shaped: a character of a script whose letters take their form or their order from
//   their neighbours, or that runs right to left (kShapedScripts);
// - between: a character of no script of its own (Common, Inherited) that stands between
//   the words of any script: a space, digit, punctuation mark, combining mark or format
//   character;
// - other: everything else.
//
// With --clusters it makes the cluster-break classes of text/cluster_table.inc (see
// gen_cluster_table.cpp).

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "text/ucd_files.h"

// Writes the table of cluster-break classes (see gen_cluster_table.cpp).
int write_cluster_table(int argc, char** argv);

namespace {

using ucd::kCodePoints;
constexpr std::uint32_t kBlock = 256;

enum WidthClass : std::uint8_t { kOne = 0, kZero = 1, kTwo = 2, kAmbiguous = 3 };

// The value of an enumerated property for every code point (see ucd::read_values) and the
// version that the file names; false, with a message, when the file cannot be read or
// names no version.
bool read_property(const char* path, std::vector<std::string>& value, std::string& version) {
  version = ucd::file_version(path);
  if (version.empty() || !ucd::read_values(path, value)) {
    std::fprintf(stderr, "gen_width_table: cannot read %s\n", path);
    return false;
  }
  return true;
}

// The general category of every code point, from UnicodeData.txt; false, with a message,
// when the file cannot be read.
bool read_categories(const char* path, std::vector<std::string>& category) {
  std::vector<int> unused;
  if (!ucd::read_unicode_data(path, category, unused)) {
    std::fprintf(stderr, "gen_width_table: cannot read %s\n", path);
    return false;
  }
  return true;
}

// Prints a table of two bits per code point in two stages, blocks_name[] giving the row
// of each block of 256 code points and rows_name[][] the rows; false when the rows do
// not fit a byte. class_of gives the class of a code point.
template <typename ClassOf>
bool print_two_stage(const char* blocks_name, const char* rows_name, const char* legend,
                     ClassOf class_of) {
  using Row = std::array<std::uint8_t, kBlock / 4>;
  std::vector<Row> rows;
  std::map<Row, std::size_t> row_of;
  std::vector<std::size_t> stage1;
  for (std::uint32_t block = 0; block < kCodePoints / kBlock; ++block) {
    Row row{};
    for (std::uint32_t i = 0; i < kBlock; ++i) {
      const unsigned cls = class_of(block * kBlock + i);
      row[i / 4] |= static_cast<std::uint8_t>(cls << (2 * (i % 4)));
    }
    const auto [it, added] = row_of.emplace(row, rows.size());
    if (added) rows.push_back(row);
    stage1.push_back(it->second);
  }
  if (rows.size() > 256) {
    std::fprintf(stderr, "gen_width_table: %zu rows do not fit a byte\n", rows.size());
    return false;
  }
  std::printf("// The row of each block of 256 code points.\n");
  std::printf("inline constexpr std::uint8_t %s[%zu] = {", blocks_name, stage1.size());
  for (std::size_t i = 0; i < stage1.size(); ++i) {
    std::printf("%s%zu,", i % 24 == 0 ? "\n    " : " ", stage1[i]);
  }
  std::printf("\n};\n\n");
  std::printf("// Two bits per code point, the first code point of a byte in its low bits:\n");
  std::printf("// %s.\n", legend);
  std::printf("inline constexpr std::uint8_t %s[%zu][%u] = {\n", rows_name, rows.size(), kBlock / 4);
  for (const Row& row : rows) {
    std::printf("    {");
    for (std::size_t i = 0; i < row.size(); ++i) {
      std::printf("%s%u,", i == 0 ? "" : (i % 16 == 0 ? "\n     " : " "), row[i]);
    }
    std::printf("},\n");
  }
  std::printf("};\n");
  return true;
}

// The scripts that are shaped as a whole stretch, by the names Scripts.txt gives them:
// those written right to left (Hebrew, and the joining scripts Arabic, Syriac, Thaana,
// N'Ko, Samaritan, Mandaic, Adlam, Hanifi Rohingya), and those whose consonants join into
// conjuncts, whose vowel signs stand before or around their consonant, or whose marks
// are placed by the letters around them (the Indic scripts, Sinhala, the scripts of
// Southeast Asia, Tibetan, Mongolian).
constexpr const char* kShapedScripts[] = {
    "Arabic",    "Hebrew",   "Syriac",    "Thaana",   "Nko",       "Samaritan",
    "Mandaic",   "Adlam",    "Hanifi_Rohingya",       "Devanagari", "Bengali",
    "Gurmukhi",  "Gujarati", "Oriya",     "Tamil",    "Telugu",    "Kannada",
    "Malayalam", "Sinhala",  "Thai",      "Lao",      "Khmer",     "Myanmar",
    "Tibetan",   "Mongolian", "Balinese", "Javanese", "Sundanese", "Tai_Tham",
    "Tai_Viet",  "New_Tai_Lue", "Buginese", "Cham",   "Chakma",    "Lepcha",
    "Limbu",     "Meetei_Mayek",
};

enum ScriptClass : std::uint8_t { kOther = 0, kShaped = 1, kBetween = 2 };

ScriptClass script_class_of(const std::string& script, const std::string& category) {
  for (const char* shaped : kShapedScripts) {
    if (script == shaped) return kShaped;
  }
  if (script != "Common" && script != "Inherited") return kOther;
  const char kind = category.empty() ? ' ' : category[0];
  if (kind == 'P' || kind == 'M' || category == "Zs" || category == "Nd" || category == "Cf") {
    return kBetween;
  }
  return kOther;
}

// Writes the script classes as a table of two stages, with the version of the data.
int write_script_table(const char* scripts_path, const char* data_path) {
  std::vector<std::string> script;
  std::vector<std::string> category;
  std::string version;
  if (!read_property(scripts_path, script, version) || !read_categories(data_path, category)) {
    return 1;
  }
  std::printf("// Script classes of the Unicode code points, from the Unicode Character Database\n");
  std::printf("// %s. Generated by text/gen_width_table.cpp --scripts; do not edit.\n\n",
              version.c_str());
  const auto script_class = [&](std::uint32_t c) { return script_class_of(script[c], category[c]); };
  return print_two_stage("kScriptBlocks", "kScriptRows", "0 other, 1 shaped, 2 between",
                         script_class)
             ? 0
             : 1;
}

WidthClass class_of(std::uint32_t c, const std::string& width, const std::string& category) {
  if (c != 0x00AD && (category == "Mn" || category == "Me" || category == "Cf")) return kZero;
  if (c >= 0x1160 && c <= 0x11FF) return kZero;
  if (width == "W" || width == "F") return kTwo;
  if (width == "A") return kAmbiguous;
  return kOne;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--scripts") == 0) {
    return write_script_table(argv[2], argv[3]);
  }
  if (argc >= 2 && std::strcmp(argv[1], "--clusters") == 0) return write_cluster_table(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr,
                 "usage: gen_width_table EastAsianWidth.txt UnicodeData.txt\n"
                 "       gen_width_table --scripts Scripts.txt UnicodeData.txt\n"
                 "       gen_width_table --clusters UnicodeData.txt PropList.txt\n"
                 "           DerivedCoreProperties.txt emoji-data.txt HangulSyllableType.txt\n"
                 "           IndicSyllabicCategory.txt Scripts.txt\n");
    return 2;
  }
  std::vector<std::string> width;
  std::vector<std::string> category;
  std::string version;
  if (!read_property(argv[1], width, version) || !read_categories(argv[2], category)) return 1;

  std::printf(
      "// Display widths of the Unicode code points, from the Unicode Character Database\n");
  std::printf("// %s. Generated by text/gen_width_table.cpp; do not edit.\n\n", version.c_str());
  std::printf("inline constexpr char kUnicodeVersion[] = \"%s\";\n\n", version.c_str());
  const auto width_class = [&](std::uint32_t c) { return class_of(c, width[c], category[c]); };
  return print_two_stage("kWidthBlocks", "kWidthRows",
                         "0 one cell, 1 zero cells, 2 two cells, 3 ambiguous", width_class)
             ? 0
             : 1;
}
