// SPDX-License-Identifier: MIT
#include "text/clusters.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "text/cells.h"

namespace text {
namespace {

// The UTF-8 form of a code point.
std::string utf8(char32_t c) {
  std::string s;
  append_utf8(c, s);
  return s;
}

// The clusters of a UTF-8 text, "|" between them.
std::string clusters_of(const std::string& text) {
  const CodePage& cp = code_page_by_number(65001);
  std::string out;
  for (std::string_view rest = text; !rest.empty();) {
    const ClusterSize c = first_cluster(cp, rest);
    if (!out.empty()) out += "|";
    out += rest.substr(0, c.bytes);
    rest.remove_prefix(c.bytes);
  }
  return out;
}

// The boundaries of every line of the Unicode Character Database's own test file
// (Debian's unicode-data), which this version's rules must give; skipped without it.
TEST(ClustersTest, BoundariesOfTheUnicodeTestFile) {
  std::ifstream in(KAV_UNICODE_DATA "/auxiliary/GraphemeBreakTest.txt");
  if (!in) GTEST_SKIP() << "GraphemeBreakTest.txt is missing (Debian package unicode-data)";
  int lines = 0;
  for (std::string line; std::getline(in, line);) {
    line = line.substr(0, line.find('#'));
    if (line.empty()) continue;
    // "÷ 0020 × 0308 ÷": each code point with whether a cluster begins before it.
    std::istringstream fields(line);
    std::string expected;
    std::string text;
    bool begins = false;
    for (std::string f; fields >> f;) {
      if (f == "\xC3\xB7") {  // ÷
        begins = true;
      } else if (f == "\xC3\x97") {  // ×
        begins = false;
      } else {
        const auto c = static_cast<char32_t>(std::strtoul(f.c_str(), nullptr, 16));
        if (begins && !text.empty()) expected += "|";
        expected += utf8(c);
        text += utf8(c);
      }
    }
    ASSERT_EQ(clusters_of(text), expected) << line;
    ++lines;
  }
  EXPECT_GT(lines, 500);
}

// Each kind of cluster that readers take as one character: where it ends, and the cells
// of the text in each width setting.
TEST(ClustersTest, KindsOfClustersAndTheirCells) {
  const struct {
    const char* what;
    std::string text;
    std::string clusters;
    int sum;          // ambiguous wide, cells of the characters added up
    int by_clusters;  // ambiguous wide, measured by clusters
    int narrow_sum;   // ambiguous narrow
    int narrow_by_clusters;
  } cases[] = {
      {"ZWJ family", "👨‍👩‍👧", "👨‍👩‍👧", 6, 2, 6, 2},
      {"flag", "🇯🇵", "🇯🇵", 2, 2, 2, 2},
      {"two flags", "🇯🇵🇫🇷", "🇯🇵|🇫🇷", 4, 4, 4, 4},
      {"three regional indicators", "🇯🇵🇫", "🇯🇵|🇫", 3, 3, 3, 3},
      {"skin tone", "👍🏽", "👍🏽", 4, 2, 4, 2},
      {"keycap", "1\uFE0F\u20E3", "1\uFE0F\u20E3", 1, 2, 1, 2},
      {"keycap mark without VS16", "1\u20E3", "1\u20E3", 1, 1, 1, 1},
      {"emoji presentation of a text character", "\u263A\uFE0F", "\u263A\uFE0F", 1, 2, 1, 2},
      {"text presentation", "\u263A\uFE0E", "\u263A\uFE0E", 1, 1, 1, 1},
      {"text presentation of a wide emoji", "\u231A\uFE0E", "\u231A\uFE0E", 2, 2, 2, 2},
      {"ambiguous with VS16", "\u2640\uFE0F", "\u2640\uFE0F", 2, 2, 1, 2},
      {"heart on fire", "\u2764\uFE0F\u200D\U0001F525", "\u2764\uFE0F\u200D\U0001F525", 3, 2, 3, 2},
      {"text heart joined", "\u2764\uFE0E\u200D\U0001F525", "\u2764\uFE0E\u200D\U0001F525", 3, 3, 3,
       3},
      {"joiner before a letter", "👨\u200Da", "👨\u200D|a", 3, 3, 3, 3},
      {"conjoining jamo", "\u1112\u119E\u11AB", "\u1112\u119E\u11AB", 2, 2, 2, 2},
      {"syllable and trailing jamo", "\uD55C\u11AB", "\uD55C\u11AB", 2, 2, 2, 2},
      {"Devanagari conjunct", "\u0915\u094D\u0937", "\u0915\u094D\u0937", 2, 2, 2, 2},
      {"conjunct with ZWJ", "\u0915\u094D\u200D\u0937", "\u0915\u094D\u200D\u0937", 2, 2, 2, 2},
      {"Tamil virama joins no consonant", "\u0B95\u0BCD\u0BB7", "\u0B95\u0BCD|\u0BB7", 2, 2, 2, 2},
      {"wide spacing mark", "\uAC00\u302E", "\uAC00\u302E", 4, 3, 4, 3},
      {"prepended mark", "\u06001", "\u06001", 1, 1, 1, 1},
      {"mark with no base", "\u0301a", "\u0301|a", 1, 1, 1, 1},
      {"letters", "ab", "a|b", 2, 2, 2, 2},
      {"ambiguous letters", "\u00E9\u00E9", "\u00E9|\u00E9", 4, 4, 2, 2},
      {"bytes of no character", "\xFF\xCC\x81", "\xFF|\xCC\x81", 1, 1, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(clusters_of(c.text), c.clusters);
    EXPECT_EQ(text_cells(code_page_by_number(65001, false, false), c.text),
              static_cast<std::size_t>(c.sum));
    EXPECT_EQ(text_cells(code_page_by_number(65001, false, true), c.text),
              static_cast<std::size_t>(c.by_clusters));
    EXPECT_EQ(text_cells(code_page_by_number(65001, true, false), c.text),
              static_cast<std::size_t>(c.narrow_sum));
    EXPECT_EQ(text_cells(code_page_by_number(65001, true, true), c.text),
              static_cast<std::size_t>(c.narrow_by_clusters));
  }
}

// The flat view of the wrap's three-byte characters must give each of them its cells,
// marks only to what joins the character before it and adds its own cells, and every
// other character that could join another or take other cells in a cluster to the rules.
TEST(ClustersTest, ThreeByteViewAgreesWithClasses) {
  for (char32_t c = 0x800; c <= 0xFFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    const std::string s = utf8(c);
    const auto* b = reinterpret_cast<const unsigned char*>(s.data());
    const CodePointClass k = code_point_class(c);
    const auto plain = [](BreakClass x) {
      return x == BreakClass::Other || x == BreakClass::LV || x == BreakClass::LVT;
    };
    const bool alone = plain(k.breaks()) && (k.bits & 0xFFF0) == 0;
    const bool mark =
        (k.breaks() == BreakClass::Extend || k.breaks() == BreakClass::ZeroWidthJoiner) &&
        (k.bits & 0xFF0 & ~0x30) == 0;  // Indic_Conjunct_Break aside
    for (const bool narrow : {false, true}) {
      const unsigned v = bmp_cluster_view(bmp_cluster_view_of(narrow), b[0], b[1], b[2]);
      const std::string what = "U+" + std::to_string(static_cast<unsigned>(c));
      ASSERT_EQ(v & 3, static_cast<unsigned>(code_point_cells(c, narrow))) << what;
      ASSERT_EQ((v & kBmpMark) != 0, mark) << what;
      ASSERT_EQ((v & kBmpOther) != 0, !alone && !mark) << what;
    }
  }
}

// However long a cluster would be, it is held a piece at a time: marks past the limit,
// and a chain of joined emoji, go on in clusters of their own.
TEST(ClustersTest, EndlessClustersAreCutIntoPieces) {
  std::string marks = "a";
  for (int i = 0; i < 1000; ++i) marks += "\u0301";
  std::string chain = "👩";
  for (int i = 0; i < 100; ++i) chain += "\u200D👩";
  const CodePage& cp = code_page_by_number(65001, false, true);
  for (const std::string& text : {marks, chain}) {
    std::size_t clusters = 0;
    for (std::string_view rest = text; !rest.empty(); ++clusters) {
      const ClusterSize c = first_cluster(cp, rest);
      ASSERT_LE(c.bytes, kLongestCluster);
      rest.remove_prefix(c.bytes);
    }
    EXPECT_GE(clusters, text.size() / kLongestCluster);
  }
  EXPECT_EQ(text_cells(cp, marks), 1u);  // marks add nothing, wherever they are cut
}

}  // namespace
}  // namespace text
