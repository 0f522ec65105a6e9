// SPDX-License-Identifier: MIT
#include "printer/missing_fonts.h"

#include <glib.h>

#include <cstdio>
#include <map>
#include <vector>

namespace kavprint {
namespace {

struct PackageRange {
  char32_t first;
  char32_t last;
  std::string_view package;
};

// In order; the first range that holds a code point names its package.
constexpr PackageRange kPackages[] = {
    {0x0000, 0x036F, "fonts-dejavu-core"},  // Latin, IPA, combining marks
    {0x0370, 0x052F, "fonts-dejavu-core"},  // Greek, Cyrillic
    {0x1100, 0x11FF, "fonts-noto-cjk"},     // Hangul jamo
    {0x1E00, 0x1FFF, "fonts-dejavu-core"},  // Latin and Greek extended
    {0x2000, 0x2BFF, "fonts-dejavu-core"},  // punctuation, symbols, arrows, boxes
    {0x2E80, 0x2FDF, "fonts-noto-cjk"},     // radicals
    {0x3000, 0x30FF, "fonts-ipafont-gothic"},  // CJK punctuation, kana
    {0x3130, 0x318F, "fonts-noto-cjk"},        // Hangul compatibility jamo
    {0x3100, 0x33FF, "fonts-noto-cjk"},        // bopomofo, enclosed and squared forms
    {0x3400, 0x4DBF, "fonts-noto-cjk"},        // CJK extension A
    {0x4E00, 0x9FFF, "fonts-ipafont-gothic"},  // CJK unified ideographs
    {0xA960, 0xA97F, "fonts-noto-cjk"},        // Hangul jamo extended A
    {0xAC00, 0xD7FF, "fonts-noto-cjk"},        // Hangul syllables, jamo extended B
    {0xE000, 0xF8FF, ""},                      // private use
    {0xF900, 0xFAFF, "fonts-noto-cjk"},        // compatibility ideographs
    {0xFE30, 0xFE4F, "fonts-noto-cjk"},        // CJK compatibility forms
    {0xFF00, 0xFFEF, "fonts-ipafont-gothic"},  // half-width and full-width forms
    {0x1F000, 0x1FAFF, "fonts-noto-color-emoji"},  // emoji and pictographs
    {0x20000, 0x3FFFF, "fonts-noto-cjk"},          // CJK extensions B and later
    {0xF0000, 0x10FFFF, ""},                       // private use
};

bool is_private_use(char32_t c) {
  return (c >= 0xE000 && c <= 0xF8FF) || c >= 0xF0000;
}

}  // namespace

std::string_view font_package(char32_t c) {
  // No font has a character that is not there: a code point not assigned (as the GLib
  // of the build knows them) or a noncharacter (U+FFFE).
  if (g_unichar_type(static_cast<gunichar>(c)) == G_UNICODE_UNASSIGNED) return "";
  for (const PackageRange& r : kPackages) {
    if (c >= r.first && c <= r.last) return r.package;
  }
  return "fonts-noto";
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
    if (package.empty()) package = is_private_use(c) ? " private" : " unassigned";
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
