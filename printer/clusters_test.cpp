// SPDX-License-Identifier: MIT
#include "printer/clusters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "printer/test_clusters.h"
#include "text/code_page.h"

namespace kavprint {
namespace {

// The clusters of one line of text under a code page, as "text:cells" with B for a box
// and _ for a blank, separated by "|".
std::string clusters_of(const std::string& line, long code_page, bool narrow,
                        bool by_clusters = false) {
  // The narrow and by_clusters settings go both to the code page and to the grouping, so one case
  // sets every width rule at once.
  const std::vector<Cluster> done = clusters_of_text(
      text::code_page_by_number(code_page, narrow, by_clusters), narrow, line, by_clusters);
  std::string out;
  for (const Cluster& c : done) {
    // The separator goes only between clusters: one cluster gives no "|", and a line with no
    // clusters gives an empty string.
    if (!out.empty()) out += "|";
    // Text clusters take no prefix, so "│a" with wide ambiguous characters reads "B│:2|a:1".
    if (c.kind == ClusterKind::Box) out += "B";
    if (c.kind == ClusterKind::Blank) out += "_";
    out += c.text + ":" + std::to_string(c.cells);
  }
  return out;
}

TEST(ClustersTest, LinesIntoClusters) {
  const struct {
    const char* what;
    std::string line;
    long code_page;
    bool narrow;
    std::string expected;
    // Left last and defaulted so that most rows omit it; false measures a cluster by its
    // characters, so the ZWJ family gives 2+2+2 = 6 cells, against 2 when true.
    bool by_clusters = false;
  } cases[] = {
      {"kanji and ASCII", "山a", 65001, false, "山:2|a:1"},
      {"combining acute with its base", "e\u0301x", 65001, false, "e\u0301:1|x:1"},
      {"variation selector", "\u2764\uFE0F", 65001, false, "\u2764\uFE0F:1"},
      {"ZWJ family: the cells of all three", "👨‍👩‍👧", 65001, false, "👨‍👩‍👧:6"},
      {"ZWJ sequence cut by a wrap", "👨‍👩‍", 65001, false, "👨‍👩‍:4"},
      {"skin tone", "👍🏽", 65001, false, "👍🏽:4"},
      {"flag: two regional indicators", "🇯🇵🇯🇵", 65001, false, "🇯🇵:2|🇯🇵:2"},
      {"family measured as one cluster", "👨‍👩‍👧", 65001, false, "👨‍👩‍👧:2", true},
      {"skin tone measured as one cluster", "👍🏽", 65001, false, "👍🏽:2", true},
      {"keycap measured as one cluster", "1\uFE0F\u20E3", 65001, false, "1\uFE0F\u20E3:2", true},
      {"keycap by its characters", "1\uFE0F\u20E3", 65001, false, "1\uFE0F\u20E3:1"},
      {"Indic conjunct", "\u0915\u094D\u0937", 65001, false, "\u0915\u094D\u0937:2"},
      {"joiner before a letter", "👨\u200Da", 65001, false, "👨\u200D:2|a:1"},
      {"Hangul jamo", "\u1100\u1161\u11A8", 65001, false, "\u1100\u1161\u11A8:2"},
      {"mark with no base", "\u0301a", 65001, false, "\u0301:0|a:1"},
      {"box and bar, wide", "│a", 65001, false, "B│:2|a:1"},
      // A rule is drawn as lines and its text in white: a mark joined to it would vanish.
      {"a mark after a box is text of its own", "│\u0301", 65001, false, "B│:2|\u0301:0"},
      {"narrow: a mark after a bar and its space", "│ \u0301", 65001, true, "B│ :2|\u0301:0"},
      {"narrow: bar and its space are one", "│ a", 65001, true, "B│ :2|a:1"},
      {"narrow: corner and its bar", "┌─┬─", 65001, true, "B┌─:2|B┬─:2"},
      {"narrow: heavy joint and heavy bar", "┿━", 65001, true, "B┿━:2"},
      {"narrow: a bar that does not continue", "│a", 65001, true, "B│:1|a:1"},
      {"narrow: a bar whose space the space pass joined to the next",
       "│　a", 65001, true, "B│:2|_　:1|a:1"},
      {"narrow: light joint, heavy bar", "┼━", 65001, true, "B┼:1|B━:1"},
      {"blanks", " \u3000", 65001, false, "_ :1|_\u3000:2"},
      {"space with a mark is text", " \u0301", 65001, false, " \u0301:1"},
      {"control byte", "a\tb", 65001, false, "a:1|\uFFFD:1|b:1"},
      {"bytes that decode to nothing", "\xE5\xB1x\xFF", 65001, false,
       "\uFFFD:1|\uFFFD:1|x:1|\uFFFD:1"},
      {"932: kanji and box", "\x8E\x52\x84\xA0", 932, false, "山:2|B│:2"},
      {"932: unmapped pair, one cell a byte", "\x85\x40", 932, false, "\uFFFD:1|\uFFFD:1"},
      {"932: half-width kana", "\xB1", 932, false, "ｱ:1"},
  };
  for (const auto& c : cases) {
    // All cases run in one test, so the trace names the failing case in the message.
    SCOPED_TRACE(c.what);
    EXPECT_EQ(clusters_of(c.line, c.code_page, c.narrow, c.by_clusters), c.expected);
  }
}

// However many marks follow a base, clusters stay bounded and the cells add up.
TEST(ClustersTest, EndlessMarksAreBounded) {
  // One base and 10000 acutes of two bytes each: 20001 bytes, a cluster far longer than any that
  // may be emitted.
  std::string line = "a";
  for (int i = 0; i < 10000; ++i) line += "\u0301";
  const text::CodePage& cp = text::code_page_by_number(65001);
  ClusterBuilder builder(false);
  std::vector<Cluster> done;
  std::string_view rest = line;
  int cells = 0;
  // Characters are fed one at a time, as a printer meets them, and each batch of completed
  // clusters is checked and then cleared, so no cluster is counted twice.
  while (!rest.empty()) {
    const text::Character c = text::decode_character(cp, rest);
    builder.add(c, done);
    // The loop ends only if each decoded character takes at least one byte.
    rest.remove_prefix(c.bytes);
    for (const Cluster& cluster : done) {
      EXPECT_LE(cluster.text.size(), text::kLongestCluster);
      cells += cluster.cells;
    }
    done.clear();
  }
  // The cluster still open at the end of the line holds cells too and must be counted.
  builder.finish(done);
  for (const Cluster& cluster : done) cells += cluster.cells;
  // The base has one cell and each mark none, so however the marks are split among clusters the
  // total stays 1.
  EXPECT_EQ(cells, 1);
}

}  // namespace
}  // namespace kavprint
