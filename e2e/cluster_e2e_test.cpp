// SPDX-License-Identifier: MIT
// End-to-end tests of clusters under UTF-8: a cut of a cell never falls inside a
// cluster that fits into it, in both width settings and both ways of measuring clusters
// (KAV_CLUSTER_WIDTH); the setting's values and mistakes in both programs; keycaps in the
// converter; and the differential test against Python's regex and wcwidth modules.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "e2e/process.h"

namespace {

using e2e::RunOptions;
using e2e::RunResult;
using e2e::TempDir;

// A box-drawing character as the listing writes it: followed by its continuation where
// ambiguous characters are narrow.
std::string box(bool narrow, const std::string& glyph, const std::string& continuation) {
  return narrow ? glyph + continuation : glyph;
}

// The N listing of one column of width 6 named A, one record of the given sub-lines
// (padded), no date line.
std::string one_column(bool narrow, const std::vector<std::string>& rows) {
  const std::string h = box(narrow, "─", "─");
  const std::string bar = box(narrow, "│", " ");
  const auto rule = [&](const char* left, const char* right) {
    return box(narrow, left, "─") + h + h + h + box(narrow, right, " ") + "\r\n";
  };
  std::string out = "T\r\n" + rule("┌", "┐") + bar + "A     " + bar + "\r\n" + rule("├", "┤");
  for (const std::string& row : rows) out += bar + row + bar + "\r\n";
  return out + rule("└", "┘") + "   - 1 -\r\n(総件数:1)\r\n";
}

RunResult run_in(const TempDir& dir, const char* program, const std::vector<std::string>& args,
                 const std::map<std::string, std::string>& env) {
  RunOptions options;
  options.working_directory = dir.path();
  options.env = env;
  options.utf8_arguments = true;
  return e2e::run_program(program, args, options);
}

// Each kind of cluster after letters that leave less room than it takes: it starts the
// next sub-line whole, by characters and by clusters, ambiguous characters wide or narrow.
TEST(ClusterListingTest, KindsOfClustersAtACut) {
  const struct {
    const char* what;
    std::string data;
    std::vector<std::string> by_characters;
    std::vector<std::string> by_clusters;
  } cases[] = {
      {"family of three", "ab👨‍👩‍👧", {"ab    ", "👨‍👩‍👧"}, {"ab👨‍👩‍👧  "}},
      {"flag", "abcde🇯🇵", {"abcde ", "🇯🇵    "}, {"abcde ", "🇯🇵    "}},
      {"skin tone", "abc👍🏽", {"abc   ", "👍🏽  "}, {"abc👍🏽 "}},
      {"keycap", "abcde1\uFE0F\u20E3", {"abcde1\uFE0F\u20E3"}, {"abcde ", "1\uFE0F\u20E3    "}},
      {"VS16", "abcde\u263A\uFE0F", {"abcde\u263A\uFE0F"}, {"abcde ", "\u263A\uFE0F    "}},
      {"conjoining jamo", "abcde\u1112\u119E\u11AB", {"abcde ", "\u1112\u119E\u11AB    "},
       {"abcde ", "\u1112\u119E\u11AB    "}},
      {"Indic conjunct", "abcde\u0915\u094D\u0937", {"abcde ", "\u0915\u094D\u0937    "},
       {"abcde ", "\u0915\u094D\u0937    "}},
      {"prepended mark", "abcdef\u06001", {"abcdef", "\u06001     "}, {"abcdef", "\u06001     "}},
      {"spacing mark", "abcde\u0915\u093F", {"abcde ", "\u0915\u093F    "},
       {"abcde ", "\u0915\u093F    "}},
      {"kana and its sound mark", "abcde\uFF76\uFF9E", {"abcde ", "\uFF76\uFF9E    "},
       {"abcde ", "\uFF76\uFF9E    "}},
  };
  for (const auto& c : cases) {
    for (const bool narrow : {false, true}) {
      for (const bool clusters : {false, true}) {
        SCOPED_TRACE(testing::Message() << c.what << (narrow ? ", narrow" : ", wide")
                                        << (clusters ? ", by clusters" : ", by characters"));
        TempDir dir;
        dir.write("h.txt", "T 30 t N\n");
        dir.write("f.txt", "A C 6 1\n");
        dir.write("d.txt", c.data + "\n");
        std::map<std::string, std::string> env = {{"KAV_CODEPAGE", "65001"}};
        if (narrow) env["KAV_AMBIGUOUS_WIDTH"] = "1";
        if (clusters) env["KAV_CLUSTER_WIDTH"] = "1";
        const RunResult r = run_in(dir, KAVRILE7_PATH, {"h.txt", "f.txt", "d.txt", "N"}, env);
        EXPECT_EQ(r.exit_status, 0);
        EXPECT_EQ(r.stdout_bytes, one_column(narrow, clusters ? c.by_clusters : c.by_characters));
      }
    }
  }
}

// KAV_CLUSTER_WIDTH: 1 measures by clusters, unset, empty or 0 does not; any other value
// stops both programs before they open a file, after the usage text and KAV_CSV.
TEST(ClusterWidthSettingTest, ValuesAndMistakes) {
  const std::string formatter_message =
      "環境変数KAV_CLUSTER_WIDTHの値に間違いがあります｡\r\n指定できる値は0､1です｡\r\n";
  const std::string converter_message =
      "環境変数KAV_CLUSTER_WIDTHの値に間違いがあります。\r\n指定できる値は0、1です。\r\n";
  TempDir dir;
  dir.write("h.txt", "T 30 t N\n");
  dir.write("f.txt", "A C 6 1\n");
  dir.write("d.txt", "abc👍🏽\n");
  const std::vector<std::string> listing = {"h.txt", "f.txt", "d.txt", "N"};
  const std::vector<std::string> fields = {"2", "t", "d.txt"};
  const auto env_with = [](const std::string& value) {
    return std::map<std::string, std::string>{{"KAV_CODEPAGE", "65001"},
                                              {"KAV_CLUSTER_WIDTH", value}};
  };
  const RunResult added_up = run_in(dir, KAVRILE7_PATH, listing, {{"KAV_CODEPAGE", "65001"}});
  const RunResult converted = run_in(dir, KAVZUNO7_PATH, fields, {{"KAV_CODEPAGE", "65001"}});
  ASSERT_EQ(added_up.exit_status, 0);
  ASSERT_EQ(added_up.stdout_bytes, one_column(false, {"abc   ", "👍🏽  "}));
  const struct {
    std::string value;
    int status;
    std::string listing;
    std::string converted;
  } cases[] = {
      {"1", 0, one_column(false, {"abc👍🏽 "}), converted.stdout_bytes},
      {"0", 0, added_up.stdout_bytes, converted.stdout_bytes},
      {"", 0, added_up.stdout_bytes, converted.stdout_bytes},
      {"2", 1, formatter_message, converter_message},
      {" 1", 1, formatter_message, converter_message},
      {"\xEF\xBC\x91", 1, formatter_message, converter_message},  // a full-width 1
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("KAV_CLUSTER_WIDTH=" + c.value);
    const RunResult k = run_in(dir, KAVRILE7_PATH, listing, env_with(c.value));
    EXPECT_EQ(k.exit_status, c.status);
    EXPECT_EQ(k.stdout_bytes, c.listing);
    const RunResult z = run_in(dir, KAVZUNO7_PATH, fields, env_with(c.value));
    EXPECT_EQ(z.exit_status, c.status);
    EXPECT_EQ(z.stdout_bytes, c.converted);
    if (c.status == 0) continue;
    // Nothing is opened: missing files give the same message.
    EXPECT_EQ(run_in(dir, KAVRILE7_PATH, {"none", "none", "none", "N"}, env_with(c.value))
                  .stdout_bytes,
              c.listing);
    EXPECT_EQ(run_in(dir, KAVZUNO7_PATH, {"2", "t", "none"}, env_with(c.value)).stdout_bytes,
              c.converted);
    // Too few arguments: the usage text and status 255 come first.
    EXPECT_EQ(run_in(dir, KAVRILE7_PATH, {}, env_with(c.value)).exit_status, 255);
    // A KAV_CSV that names no reading is told before it.
    std::map<std::string, std::string> both = env_with(c.value);
    both["KAV_CSV"] = "yes";
    const RunResult csv = run_in(dir, KAVRILE7_PATH, listing, both);
    EXPECT_EQ(csv.exit_status, 1);
    EXPECT_NE(csv.stdout_bytes.find("KAV_CSV"), std::string::npos) << csv.stdout_bytes;
  }
}

// Kavzuno7 2 under UTF-8 leaves a keycap sequence as it stands and converts the rest.
TEST(ClusterConverterTest, KeycapsStayAsTheyStand) {
  TempDir dir;
  dir.write("d.txt", "1\uFE0F\u20E3\t#\uFE0F\u20E3x 5\u0301\n");
  const RunResult r = run_in(dir, KAVZUNO7_PATH, {"2", "t", "d.txt"}, {{"KAV_CODEPAGE", "65001"}});
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.stdout_bytes, "1\uFE0F\u20E3\t#\uFE0F\u20E3ｘ\u3000５\u0301\r\n");
}

// Random clusters of every kind against Python's regex module (\X) and wcwidth 0.7
// (width()): the clusters and cells of text/, and 25 records a round listed by Kavrile7
// in every setting, no sub-line ending inside a cluster and every line of a table as wide
// as the table by clusters (see the script). Skipped where python3 or its modules are
// missing.
TEST(ClusterDifferentialTest, PythonsRegexAndWcwidthAgree) {
  const std::string python = e2e::find_tool("python3");
  if (python.empty()) GTEST_SKIP() << "python3 is not installed";
  TempDir dir;
  RunOptions options;
  options.working_directory = dir.path();
  // 2,500 records natively; fewer under Wine, where every start of the program takes far
  // longer.
  const std::string rounds = e2e::testing_windows_programs() ? "8" : "100";
  const RunResult r = e2e::run_program(
      python,
      {CLUSTER_DIFFERENTIAL_SCRIPT, "'" CLUSTER_PROBE_PATH "'",
       e2e::shell_command_for(KAVRILE7_PATH), "29", rounds},
      options);
  if (r.exit_status == 77) GTEST_SKIP() << r.stdout_bytes;
  EXPECT_EQ(r.exit_status, 0) << r.stdout_bytes;
}

}  // namespace
