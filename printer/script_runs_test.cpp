// SPDX-License-Identifier: MIT
#include "printer/script_runs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "printer/test_clusters.h"
#include "text/code_page.h"

namespace kavprint {
namespace {

// What a RunBuilder passes on, written down: "[text]" for a run, "text" for a cluster set
// on its own, each with "@row:column" and "+cells" for runs, separated by "|".
class Recorder : public RunSink {
 public:
  void cluster(int row, int column, const Cluster& cluster) override {
    add(cluster.text + "@" + std::to_string(row) + ":" + std::to_string(column));
  }
  void run(const ScriptRun& run) override {
    std::size_t end = 0;
    int cells = 0;
    for (const ScriptRun::Part& part : run.parts) {
      EXPECT_EQ(part.begin, end) << "the parts of a run follow each other";
      EXPECT_EQ(part.column, run.column + cells) << "and their cells too";
      end = part.end;
      cells += part.cells;
    }
    EXPECT_EQ(end, run.text.size());
    EXPECT_EQ(cells, run.cells);
    add("[" + run.text + "]@" + std::to_string(run.row) + ":" + std::to_string(run.column) + "+" +
        std::to_string(run.cells));
    runs.push_back(run);
  }
  std::string out;
  std::vector<ScriptRun> runs;

 private:
  void add(const std::string& s) { out += (out.empty() ? "" : "|") + s; }
};

// The lines of text, each in a row of its own from its first cell, as the typesetter
// places their clusters, through a RunBuilder into recorder.
void build_runs(const std::vector<std::string>& lines, Recorder& recorder) {
  RunBuilder builder(recorder);
  for (std::size_t row = 0; row < lines.size(); ++row) {
    int column = 0;
    for (const Cluster& c : clusters_of_text(text::code_page_by_number(65001), false, lines[row])) {
      builder.add(static_cast<int>(row), column, c);
      column += c.cells;
    }
  }
  builder.finish();
}

std::string runs_of(const std::vector<std::string>& lines) {
  Recorder recorder;
  build_runs(lines, recorder);
  return recorder.out;
}

TEST(ScriptRunsTest, RunsOfARow) {
  const struct {
    const char* what;
    std::vector<std::string> lines;
    std::string expected;
  } cases[] = {
      {"Arabic words and the space between them are one run; the padding after is not",
       {"مرحبا بالعالم\u3000"},
       "[مرحبا بالعالم]@0:0+13|\u3000@0:13"},
      {"digits and punctuation between Hebrew words are in the run",
       {"שלום, 12 עולם"},
       "[שלום, 12 עולם]@0:0+13"},
      {"digits after the last Hebrew letter are not",
       {"שלום 12"},
       "[שלום]@0:0+4| @0:4|1@0:5|2@0:6"},
      {"Devanagari with its vowel signs and virama, between Latin words",
       {"ab हिन्दी c"},
       "a@0:0|b@0:1| @0:2|[हिन्दी]@0:3+5| @0:8|c@0:9"},
      {"a box-drawing character ends a cell line and its run",
       {"│مصر│ישראל│"},
       "│@0:0|[مصر]@0:2+3|│@0:5|[ישראל]@0:7+5|│@0:12"},
      {"an emoji between Arabic words ends the run",
       {"سلام 🍣 سلام"},
       "[سلام]@0:0+4| @0:4|🍣@0:5| @0:7|[سلام]@0:8+4"},
      {"a run ends with its row", {"ไทย", "ไทย"}, "[ไทย]@0:0+3|[ไทย]@1:0+3"},
      {"Latin, kana, Hangul and CJK are clusters",
       {"a\u3042김山"},
       "a@0:0|\u3042@0:1|김@0:3|山@0:5"},
      {"Hangul written in jamo is one cluster", {"\u1100\u1175\u11B7"}, "\u1100\u1175\u11B7@0:0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(runs_of(c.lines), c.expected);
  }
}

// A row of a million Arabic letters would be one run: it is cut into runs of at most
// kLongestRun bytes that hold the row's text and cells between them.
TEST(ScriptRunsTest, LongRunsAreCut) {
  std::string line;
  for (int i = 0; i < 5000; ++i) line += "\u0628";
  Recorder recorder;
  build_runs({line}, recorder);
  std::string text;
  int cells = 0;
  for (const ScriptRun& run : recorder.runs) {
    EXPECT_LE(run.text.size(), kLongestRun);
    EXPECT_EQ(run.column, cells);
    text += run.text;
    cells += run.cells;
  }
  EXPECT_EQ(text, line);
  EXPECT_EQ(cells, 5000);
  EXPECT_GT(recorder.runs.size(), 2u);
}

}  // namespace
}  // namespace kavprint
