// SPDX-License-Identifier: MIT
#include "printer/missing_fonts.h"

#include <glib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <vector>

namespace kavprint {
namespace {

struct PackageRange {
  char32_t first;
  char32_t last;
  std::uint8_t package;  // in kFontPackages
};

#include "printer/font_coverage_table.inc"

bool is_private_use(char32_t c) { return (c >= 0xE000 && c <= 0xF8FF) || c >= 0xF0000; }

}  // namespace

std::string_view font_package(char32_t c) {
  // No font has a character that is not there: a code point not assigned (as the GLib
  // of the build knows them) or a noncharacter (U+FFFE).
  if (g_unichar_type(static_cast<gunichar>(c)) == G_UNICODE_UNASSIGNED) return "";
  // A glyph of private use in a packaged font is not the character a listing means.
  if (is_private_use(c)) return "";
  const auto* range = std::upper_bound(
      std::begin(kPackageRanges), std::end(kPackageRanges), c,
      [](char32_t code_point, const PackageRange& r) { return code_point < r.first; });
  if (range == std::begin(kPackageRanges) || c > (--range)->last) return "";
  return kFontPackages[range->package];
}

void MissingGlyphs::add(char32_t c) {
  if (code_points_.size() < kMostNamed || code_points_.count(c) != 0) {
    code_points_.insert(c);
  } else {
    more_ = true;
  }
}

std::string MissingGlyphs::message() const {
  // Keyed by package; code points without one by what they are, which no package helps.
  std::map<std::string_view, std::vector<char32_t>> by_package;
  for (const char32_t c : code_points_) {
    std::string_view package = font_package(c);
    if (package.empty()) {
      package = is_private_use(c)                                                  ? " private"
                : g_unichar_type(static_cast<gunichar>(c)) == G_UNICODE_UNASSIGNED ? " unassigned"
                                                                                   : " unknown";
    }
    by_package[package].push_back(c);
  }
  std::string out;
  for (const auto& [package, code_points] : by_package) {
    out += "kavprint: no installed font has";
    for (const char32_t c : code_points) {
      char name[16];
      std::snprintf(name, sizeof name, " U+%04X", static_cast<unsigned>(c));
      out += name;
    }
    if (package == " private") {
      out += " (private use: only a font made for them has them); drawn as boxes\n";
    } else if (package == " unassigned") {
      out += " (no character is assigned to them); drawn as boxes\n";
    } else if (package == " unknown") {
      out += " (no packaged font is known to have them); drawn as boxes\n";
    } else {
      out += "; drawn as boxes: install ";
      out += package;
      out += '\n';
    }
  }
  if (more_) out += "kavprint: and more characters that no installed font has\n";
  return out;
}

}  // namespace kavprint
