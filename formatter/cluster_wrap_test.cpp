// SPDX-License-Identifier: MIT
// The wrap of column texts under UTF-8 by clusters: no cut inside a cluster that fits
// into a sub-line, in both width settings and both ways of measuring clusters, and the
// wrap of texts that come in pieces giving the cuts of the whole text.

#include "formatter/cluster_wrap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formatter/cell_wrap.h"
#include "text/clusters.h"
#include "text/test_bytes.h"

namespace kavrile7 {
namespace {

// Code page 65001 is UTF-8; the flags pick narrow ambiguous widths and the cluster measure that
// the by_clusters expectations use.
const text::CodePage& utf8(bool narrow, bool clusters) {
  return text::code_page_by_number(65001, narrow, clusters);
}

// The sub-lines of text as "bytes:cells", " | " between them.
std::string cut(const std::string& text, int width, const text::CodePage& code_page) {
  // Each sub-line's bytes run from the end of the one before to its own end, so from follows end;
  // an empty text prints nothing.
  std::vector<SubLine> sub_lines;
  wrap_by_cells(text, width, code_page, sub_lines);
  std::string out;
  std::size_t from = 0;
  for (const SubLine& sub : sub_lines) {
    if (!out.empty()) out += " | ";
    out += text.substr(from, sub.end - from) + ":" + std::to_string(sub.cells);
    from = sub.end;
  }
  return out;
}

TEST(ClusterWrapTest, ClustersAtACut) {
  const std::string family = "👨\u200D👩\u200D👧";
  const std::string keycap = "1\uFE0F\u20E3";
  const std::string conjunct = "\u0915\u094D\u0937";  // क्ष
  // Each case is checked under both measures. For example, ab and the family at width 4: by
  // characters the family's three emoji take 6 cells, wider than a sub-line, so it is cut after
  // the first joiner, 4 cells on each side. As one cluster it takes 2 cells and fits beside ab.
  const struct {
    const char* what;
    std::string text;
    int width;
    bool narrow;
    std::string by_characters;  // cells of the characters added up
    std::string by_clusters;    // KAV_CLUSTER_WIDTH=1
  } cases[] = {
      {"family on the next sub-line", "ab" + family, 6, false, "ab:2 | " + family + ":6",
       "ab" + family + ":4"},
      {"family wider than the cell, cut between characters", "ab" + family, 4, false,
       "ab👨\u200D:4 | 👩\u200D👧:4", "ab" + family + ":4"},
      {"flag", "a🇯🇵", 2, false, "a:1 | 🇯🇵:2", "a:1 | 🇯🇵:2"},
      {"skin tone", "ab👍🏽", 4, false, "ab:2 | 👍🏽:4", "ab👍🏽:4"},
      {"keycap", "a" + keycap, 2, false, "a" + keycap + ":2", "a:1 | " + keycap + ":2"},
      {"VS16", "a\u263A\uFE0F", 2, false, "a\u263A\uFE0F:2", "a:1 | \u263A\uFE0F:2"},
      {"conjoining jamo", "a\u1112\u119E\u11AB", 2, false, "a:1 | \u1112\u119E\u11AB:2",
       "a:1 | \u1112\u119E\u11AB:2"},
      {"Indic conjunct", "a" + conjunct, 2, false, "a:1 | " + conjunct + ":2",
       "a:1 | " + conjunct + ":2"},
      {"spacing mark", "abc\u0915\u093F", 4, false, "abc:3 | \u0915\u093F:2",
       "abc:3 | \u0915\u093F:2"},
      {"prepended mark", "ab\u06001", 2, false, "ab:2 | \u06001:1", "ab:2 | \u06001:1"},
      {"half-width kana and its sound mark", "a\uFF76\uFF9E", 2, false, "a:1 | \uFF76\uFF9E:2",
       "a:1 | \uFF76\uFF9E:2"},
      {"ambiguous, wide", "a\u2640\uFE0F", 2, false, "a:1 | \u2640\uFE0F:2",
       "a:1 | \u2640\uFE0F:2"},
      {"ambiguous, narrow", "a\u2640\uFE0F", 2, true, "a\u2640\uFE0F:2", "a:1 | \u2640\uFE0F:2"},
      {"jamo cluster wider than the cell", "\u1100\u1100\u1100", 4, false,
       "\u1100\u1100:4 | \u1100:2", "\u1100\u1100:4 | \u1100:2"},
      {"a cut between clusters stays", "ab\u00E9c", 4, true, "ab\u00E9c:4", "ab\u00E9c:4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(cut(c.text, c.width, utf8(c.narrow, false)), c.by_characters);
    EXPECT_EQ(cut(c.text, c.width, utf8(c.narrow, true)), c.by_clusters);
  }
}

// Texts of whole clusters, pieces of clusters, line ends and broken bytes, cut whole and
// given in random pieces, with and without line ends, in every setting: the same cuts.
TEST(ClusterWrapTest, PiecesGiveTheCutsOfTheWholeText) {
  // One base with 300 combining accents is 601 bytes, and the chain of 61 women joined by 60
  // joiners is 424 bytes. Each is a cluster far longer than any piece, so the held rest shows
  // whether the cutter keeps its memory bounded.
  std::string marks = "e";
  for (int i = 0; i < 300; ++i) marks += "\u0301";
  std::string chain = "👩";
  for (int i = 0; i < 60; ++i) chain += "\u200D👩";
  // Lone regional indicators, modifiers, joiners and marks let random texts form and split
  // clusters in every way, beside line ends and broken bytes.
  const std::string tokens[] = {
      "a",      "\xE3\x81\x82", "👨\u200D👩\u200D👧", "🇯",      "🇵",      "👍",      "🏽",   "\u200D",
      "\uFE0F", "\uFE0E",       "\u20E3",          "1",      "\u0915", "\u094D", "\u0937", "\u093F",
      "\u1112", "\u119E",       "\u11AB",          "\uD55C", "\u0600", "\uFF76", "\uFF9E", "\u00E9",
      "\n",     "\xFF",         "\xE4\xB8",        marks,    chain,
  };
  text::TestBytes random(29);
  for (int round = 0; round < 3000; ++round) {
    std::string t;
    const std::size_t count = random.below(30);
    for (std::size_t k = 0; k < count; ++k) t += tokens[random.below(std::size(tokens))];
    // Widths from 2 up keep the precondition width >= 2 of both wraps.
    const int width = 2 + static_cast<int>(random.below(9));
    const text::CodePage& cp = utf8(random.below(2) == 0, random.below(2) == 0);
    const bool lines = random.below(2) == 0;
    // The whole text cut at once is the result that the pieces must match.
    std::vector<SubLine> whole;
    if (lines) {
      wrap_lines_by_cells(t, width, cp, whole);
    } else {
      wrap_by_cells(t, width, cp, whole);
    }
    CellWrapper wrapper(width, cp, lines);
    std::vector<SubLine> pieces;
    std::string held;
    // Pieces of random length go onto held; cut takes a prefix, which is erased, and the rest is
    // given again in front of the next piece.
    for (std::size_t at = 0; at < t.size();) {
      const std::size_t n = std::min(t.size() - at, 1 + random.below(24));
      held += t.substr(at, n);
      at += n;
      // more is false only for the last piece, which is then cut whole.
      held.erase(0, wrapper.cut(held, at < t.size(), pieces));
      // The held rest must stay below this bound, so the memory held does not grow with the text.
      ASSERT_LT(held.size(), text::kLongestCluster + 32) << "round " << round;
    }
    // finish appends the last open sub-line, or the empty one after a final line end.
    wrapper.finish(pieces);
    // Same count, then each sub-line's end and cells must match the whole text's.
    ASSERT_EQ(pieces.size(), whole.size()) << "round " << round;
    for (std::size_t k = 0; k < whole.size(); ++k) {
      ASSERT_EQ(pieces[k].end, whole[k].end) << "round " << round << ", sub-line " << k;
      ASSERT_EQ(pieces[k].cells, whole[k].cells) << "round " << round << ", sub-line " << k;
    }
  }
}

}  // namespace
}  // namespace kavrile7
