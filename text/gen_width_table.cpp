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

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t kCodePoints = 0x110000;
constexpr std::uint32_t kBlock = 256;

enum WidthClass : std::uint8_t { kOne = 0, kZero = 1, kTwo = 2, kAmbiguous = 3 };

// A code point or a range "XXXX..YYYY", as the data files write them.
bool parse_range(const std::string& field, std::uint32_t& first, std::uint32_t& last) {
  const std::size_t dots = field.find("..");
  const auto hex = [](const std::string& digits, std::uint32_t& value) {
    char* end = nullptr;
    value = static_cast<std::uint32_t>(std::strtoul(digits.c_str(), &end, 16));
    return !digits.empty() && *end == '\0';
  };
  if (!hex(field.substr(0, dots), first)) return false;
  if (dots == std::string::npos) {
    last = first;
  } else if (!hex(field.substr(dots + 2), last)) {
    return false;
  }
  return first <= last && last < kCodePoints;
}

std::string trim(const std::string& s) {
  const std::size_t a = s.find_first_not_of(" \t");
  const std::size_t b = s.find_last_not_of(" \t\r");
  return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// East Asian Width of every code point; the version from the file's first line.
bool read_east_asian_width(const char* path, std::vector<std::string>& width,
                           std::string& version) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  std::getline(in, line);
  const std::size_t dash = line.find('-');
  const std::size_t dot_txt = line.rfind(".txt");
  if (dash == std::string::npos || dot_txt == std::string::npos || dot_txt <= dash) return false;
  version = line.substr(dash + 1, dot_txt - dash - 1);
  width.assign(kCodePoints, "N");
  do {
    std::string data = line;
    const std::string missing = "# @missing:";
    if (data.rfind(missing, 0) == 0)
      data = data.substr(missing.size());
    else
      data = data.substr(0, data.find('#'));
    const std::size_t semicolon = data.find(';');
    if (semicolon == std::string::npos) continue;
    std::uint32_t first = 0;
    std::uint32_t last = 0;
    if (!parse_range(trim(data.substr(0, semicolon)), first, last)) return false;
    const std::string value = trim(data.substr(semicolon + 1));
    for (std::uint32_t c = first; c <= last; ++c) width[c] = value;
  } while (std::getline(in, line));
  return true;
}

// General category of every code point ("Cn" where the file has none).
bool read_categories(const char* path, std::vector<std::string>& category) {
  std::ifstream in(path);
  if (!in) return false;
  category.assign(kCodePoints, "Cn");
  std::string line;
  std::uint32_t range_first = 0;
  while (std::getline(in, line)) {
    std::vector<std::string> fields;
    std::stringstream ss(line);
    for (std::string f; std::getline(ss, f, ';');) fields.push_back(f);
    if (fields.size() < 3) continue;
    std::uint32_t c = 0;
    std::uint32_t unused = 0;
    if (!parse_range(fields[0], c, unused)) return false;
    const std::string& name = fields[1];
    if (name.find(", First>") != std::string::npos) {
      range_first = c;
      continue;
    }
    const std::uint32_t first = name.find(", Last>") != std::string::npos ? range_first : c;
    for (std::uint32_t k = first; k <= c; ++k) category[k] = fields[2];
  }
  return true;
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
  if (argc != 3) {
    std::fprintf(stderr, "usage: gen_width_table EastAsianWidth.txt UnicodeData.txt\n");
    return 2;
  }
  std::vector<std::string> width;
  std::vector<std::string> category;
  std::string version;
  if (!read_east_asian_width(argv[1], width, version)) {
    std::fprintf(stderr, "gen_width_table: cannot read %s\n", argv[1]);
    return 1;
  }
  if (!read_categories(argv[2], category)) {
    std::fprintf(stderr, "gen_width_table: cannot read %s\n", argv[2]);
    return 1;
  }

  using Row = std::array<std::uint8_t, kBlock / 4>;
  std::vector<Row> rows;
  std::map<Row, std::size_t> row_of;
  std::vector<std::size_t> stage1;
  for (std::uint32_t block = 0; block < kCodePoints / kBlock; ++block) {
    Row row{};
    for (std::uint32_t i = 0; i < kBlock; ++i) {
      const std::uint32_t c = block * kBlock + i;
      row[i / 4] |= static_cast<std::uint8_t>(class_of(c, width[c], category[c]) << (2 * (i % 4)));
    }
    const auto [it, added] = row_of.emplace(row, rows.size());
    if (added) rows.push_back(row);
    stage1.push_back(it->second);
  }
  if (rows.size() > 256) {
    std::fprintf(stderr, "gen_width_table: %zu rows do not fit a byte\n", rows.size());
    return 1;
  }

  std::printf(
      "// Display widths of the Unicode code points, from the Unicode Character Database\n");
  std::printf("// %s. Generated by text/gen_width_table.cpp; do not edit.\n\n", version.c_str());
  std::printf("inline constexpr char kUnicodeVersion[] = \"%s\";\n\n", version.c_str());
  std::printf("// The row of each block of 256 code points.\n");
  std::printf("inline constexpr std::uint8_t kWidthBlocks[%zu] = {", stage1.size());
  for (std::size_t i = 0; i < stage1.size(); ++i) {
    std::printf("%s%zu,", i % 24 == 0 ? "\n    " : " ", stage1[i]);
  }
  std::printf("\n};\n\n");
  std::printf("// Two bits per code point, the first code point of a byte in its low bits:\n");
  std::printf("// 0 one cell, 1 zero cells, 2 two cells, 3 ambiguous.\n");
  std::printf("inline constexpr std::uint8_t kWidthRows[%zu][%u] = {\n", rows.size(), kBlock / 4);
  for (const Row& row : rows) {
    std::printf("    {");
    for (std::size_t i = 0; i < row.size(); ++i) {
      std::printf("%s%u,", i == 0 ? "" : (i % 16 == 0 ? "\n     " : " "), row[i]);
    }
    std::printf("},\n");
  }
  std::printf("};\n");
  return 0;
}
