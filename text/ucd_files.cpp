// SPDX-License-Identifier: MIT
#include "text/ucd_files.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace ucd {
namespace {

// The two fields before the comment of a data line, or of an "# @missing:" line: false
// for a line without a semicolon (a comment, an empty line).
bool split_line(const std::string& line, std::string& range, std::string& rest) {
  // An "# @missing:" line keeps everything after its prefix. Any other line is cut at its first
  // '#', so a comment line has no semicolon left. For example, "0041..005A ; L # x" gives range
  // "0041..005A" and rest "L".
  const std::string missing = "# @missing:";
  const std::string data =
      line.rfind(missing, 0) == 0 ? line.substr(missing.size()) : line.substr(0, line.find('#'));
  // Only the first semicolon splits the line; further semicolons stay in rest.
  const std::size_t semicolon = data.find(';');
  if (semicolon == std::string::npos) return false;
  range = trim(data.substr(0, semicolon));
  rest = trim(data.substr(semicolon + 1));
  return true;
}

}  // namespace

// strtoul reads the hex digits, and end must reach the terminator, so an empty field or a field
// with a non-hex digit fails. Without "..", substr(0, npos) is the whole field and last equals
// first.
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
  // A reversed range, or one reaching U+110000, fails. This lets callers index the
  // kCodePoints-sized vectors with every value from first to last.
  return first <= last && last < kCodePoints;
}

// Only the end drops CR, so lines of a CRLF file still compare equal to property names. A blank
// string gives empty.
std::string trim(const std::string& s) {
  const std::size_t a = s.find_first_not_of(" \t");
  const std::size_t b = s.find_last_not_of(" \t\r");
  return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

std::string file_version(const char* path) {
  std::ifstream in(path);
  std::string line;
  if (!in || !std::getline(in, line)) return "";
  const std::size_t dash = line.find('-');
  const std::size_t dot_txt = line.rfind(".txt");
  if (dash == std::string::npos || dot_txt == std::string::npos || dot_txt <= dash) return "";
  return line.substr(dash + 1, dot_txt - dash - 1);
}

bool read_values(const char* path, std::vector<std::string>& value) {
  std::ifstream in(path);
  if (!in) return false;
  // A code point that no line names keeps the empty string. A later line overwrites an earlier
  // one, which is how data lines replace the @missing defaults written before them.
  value.assign(kCodePoints, "");
  for (std::string line; std::getline(in, line);) {
    std::string range;
    std::string rest;
    if (!split_line(line, range, rest)) continue;
    std::uint32_t first = 0;
    std::uint32_t last = 0;
    // A bad range stops the read with false, leaving value partly filled.
    if (!parse_range(range, first, last)) return false;
    for (std::uint32_t c = first; c <= last; ++c) value[c] = rest;
  }
  return true;
}

bool read_flags(const char* path, const std::string& property, std::vector<bool>& has) {
  std::ifstream in(path);
  if (!in) return false;
  has.assign(kCodePoints, false);
  for (std::string line; std::getline(in, line);) {
    // Lines starting with '#', @missing lines included, set no flag.
    if (line.rfind('#', 0) == 0) continue;
    std::string range;
    std::string rest;
    if (!split_line(line, range, rest)) continue;
    // The match is exact after trimming, so "White_Space" matches only a line whose property field
    // is exactly that.
    if (rest != property) continue;
    std::uint32_t first = 0;
    std::uint32_t last = 0;
    if (!parse_range(range, first, last)) return false;
    for (std::uint32_t c = first; c <= last; ++c) has[c] = true;
  }
  return true;
}

bool read_unicode_data(const char* path, std::vector<std::string>& category,
                       std::vector<int>& combining_class) {
  std::ifstream in(path);
  if (!in) return false;
  // Code points that the file never names keep "Cn" and class 0.
  category.assign(kCodePoints, "Cn");
  combining_class.assign(kCodePoints, 0);
  std::string line;
  std::uint32_t range_first = 0;
  while (std::getline(in, line)) {
    std::vector<std::string> fields;
    std::stringstream ss(line);
    for (std::string f; std::getline(ss, f, ';');) fields.push_back(f);
    // Without a category and a class field, the line is skipped.
    if (fields.size() < 4) continue;
    std::uint32_t c = 0;
    std::uint32_t unused = 0;
    if (!parse_range(fields[0], c, unused)) return false;
    const std::string& name = fields[1];
    // A "First>" line only records where a range begins. The next "Last>" line fills every code
    // point from there to its own, so First at 4E00 and Last at 9FFF set 0x5200 entries.
    if (name.find(", First>") != std::string::npos) {
      range_first = c;
      continue;
    }
    const std::uint32_t first = name.find(", Last>") != std::string::npos ? range_first : c;
    for (std::uint32_t k = first; k <= c; ++k) {
      category[k] = fields[2];
      // atoi gives 0 for a field that holds no number.
      combining_class[k] = std::atoi(fields[3].c_str());
    }
  }
  return true;
}

}  // namespace ucd
