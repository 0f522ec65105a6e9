// SPDX-License-Identifier: MIT
// End-to-end tests of KAV_CSV: files as spreadsheets write them and their listings, the
// converter on them, bad input, and the differential test against Python's csv module.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "e2e/fault_matrix.h"
#include "e2e/process.h"

namespace {

using e2e::RunOptions;
using e2e::RunResult;
using e2e::TempDir;

const std::string kFixtures = std::string(FIXTURE_DIR) + "/csv/";

RunResult run(const char* program, const TempDir& dir, const std::vector<std::string>& args,
              const std::map<std::string, std::string>& env) {
  RunOptions options;
  options.working_directory = dir.path();
  options.env = env;
  return e2e::run_program(program, args, options);
}

// The fixtures: the customers of the spreadsheet example with one more record of commas
// and an empty line in a note. The CSV UTF-8 file has the byte order mark, CR LF, quotes
// where a field holds a comma, a quote or a line end, empty quoted fields and a last line
// without its line end; the same records quoted all over, saved as "Unicode text" (UTF-16LE,
// tab-delimited) and in code page 932 give the same listing. The goldens were checked by
// eye (the code page 932 one through iconv -f CP932 -t UTF-8), the one of code q without
// KAV_CSV made by the formatter before KAV_CSV existed.
TEST(CsvTest, SpreadsheetFilesGiveTheirListings) {
  const struct {
    const char* what;
    const char* heading;
    const char* format;
    const char* data;
    const char* code_page;
    const char* csv;  // the value of KAV_CSV, or null
    const char* mode;
    const char* golden;
  } cases[] = {
      {"CSV UTF-8", "heading.txt", "format.txt", "spreadsheet-utf8.csv", "65001", "header", "P",
       "spreadsheet.golden"},
      {"every text field quoted", "heading.txt", "format.txt", "quoted-all.csv", "65001", "header",
       "P", "spreadsheet.golden"},
      {"Unicode text (UTF-16LE)", "heading-tab.txt", "format.txt", "unicode-text.txt", "65001",
       "header", "P", "spreadsheet.golden"},
      {"heading and format files in UTF-16", "heading-utf16be.txt", "format-utf16le.txt",
       "spreadsheet-utf8.csv", "65001", "header", "P", "spreadsheet.golden"},
      {"code page 932", "heading-932.txt", "format-932.txt", "spreadsheet-932.csv", "932", "header",
       "P", "spreadsheet-932.golden"},
      {"plain output is CSV again", "heading.txt", "format.txt", "spreadsheet-utf8.csv", "65001",
       "header", "V", "spreadsheet.plain.golden"},
      {"plain output of Unicode text", "heading-tab.txt", "format.txt", "unicode-text.txt", "65001",
       "header", "V", "unicode-text.plain.golden"},
      {"code q without KAV_CSV, as ever", "heading.txt", "format.txt", "spreadsheet-utf8.csv",
       "65001", nullptr, "P", "quote-mode.golden"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    std::map<std::string, std::string> env = {{"KAV_CODEPAGE", c.code_page}};
    if (c.csv != nullptr) env["KAV_CSV"] = c.csv;
    const RunResult r = run(KAVRILE7_PATH, dir,
                            {kFixtures + c.heading, kFixtures + c.format, kFixtures + c.data, c.mode},
                            env);
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.stdout_bytes, e2e::read_file(kFixtures + c.golden));
  }
}

// Kavzuno7 2 under KAV_CSV, then the listing: each field in full width, the records as
// they were; from the Unicode text too, the same listing.
TEST(CsvTest, ConverterKeepsTheRecords) {
  TempDir dir;
  const std::map<std::string, std::string> env = {{"KAV_CODEPAGE", "65001"}, {"KAV_CSV", "1"}};
  const struct {
    const char* code;
    const char* data;
    const char* converted;
  } inputs[] = {{"q", "spreadsheet-utf8.csv", "csv-fw.csv"}, {"t", "unicode-text.txt", "text-fw.txt"}};
  for (const auto& input : inputs) {
    RunOptions options;
    options.working_directory = dir.path();
    options.env = env;
    options.stdout_path = dir.file(input.converted);
    EXPECT_EQ(e2e::run_program(KAVZUNO7_PATH, {"2", input.code, kFixtures + input.data}, options)
                  .exit_status,
              0);
  }
  const std::map<std::string, std::string> header = {{"KAV_CODEPAGE", "65001"}, {"KAV_CSV", "header"}};
  const RunResult plain = run(
      KAVRILE7_PATH, dir, {kFixtures + "heading.txt", kFixtures + "format.txt", "csv-fw.csv", "V"}, header);
  EXPECT_EQ(plain.exit_status, 0);
  EXPECT_EQ(plain.stdout_bytes, e2e::read_file(kFixtures + "converted.plain.golden"));
  const RunResult from_csv = run(
      KAVRILE7_PATH, dir, {kFixtures + "heading.txt", kFixtures + "format.txt", "csv-fw.csv", "P"}, header);
  const RunResult from_text = run(
      KAVRILE7_PATH, dir, {kFixtures + "heading-tab.txt", kFixtures + "format.txt", "text-fw.txt", "P"},
      header);
  EXPECT_EQ(from_text.exit_status, 0);
  EXPECT_EQ(from_text.stdout_bytes, from_csv.stdout_bytes);
}

// A quote left open: status 1 and the message that names the line where its field began,
// nothing else; the converter converts the text first. A value of KAV_CSV that names no
// reading: its message and status 1 from both programs, before any file is read.
TEST(CsvTest, BadInputAndBadSettings) {
  TempDir dir;
  // データファイルの3行目で始まる項目の引用符が閉じていません｡
  const std::string open_quote =
      "\xE3\x83\x87\xE3\x83\xBC\xE3\x82\xBF\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB\xE3\x81"
      "\xAE" "3\xE8\xA1\x8C\xE7\x9B\xAE\xE3\x81\xA7\xE5\xA7\x8B\xE3\x81\xBE\xE3\x82\x8B\xE9\xA0\x85"
      "\xE7\x9B\xAE\xE3\x81\xAE\xE5\xBC\x95\xE7\x94\xA8\xE7\xAC\xA6\xE3\x81\x8C\xE9\x96\x89\xE3\x81"
      "\x98\xE3\x81\xA6\xE3\x81\x84\xE3\x81\xBE\xE3\x81\x9B\xE3\x82\x93\xEF\xBD\xA1\r\n";
  for (const char* mode : {"P", "V"}) {
    const RunResult r = run(KAVRILE7_PATH, dir,
                            {kFixtures + "heading.txt", kFixtures + "format.txt",
                             kFixtures + "open-quote.csv", mode},
                            {{"KAV_CODEPAGE", "65001"}, {"KAV_CSV", "1"}});
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.stdout_bytes, open_quote);
  }
  const RunResult converted = run(KAVZUNO7_PATH, dir, {"2", "c", kFixtures + "open-quote.csv"},
                                  {{"KAV_CODEPAGE", "65001"}, {"KAV_CSV", "1"}});
  EXPECT_EQ(converted.exit_status, 1);
  // テキストファイルの3行目… after the converted text.
  EXPECT_NE(converted.stdout_bytes.find("\xE3\x83\x86\xE3\x82\xAD\xE3\x82\xB9\xE3\x83\x88"), std::string::npos);
  EXPECT_EQ(converted.stdout_bytes.find("\xEF\xBD\x81"), 0u);  // ａ: the text came first

  // 環境変数KAV_CSVの値に間違いがあります and the accepted values.
  const std::string setting = "\xE7\x92\xB0\xE5\xA2\x83\xE5\xA4\x89\xE6\x95\xB0KAV_CSV";
  const RunResult formatter = run(KAVRILE7_PATH, dir, {"no such heading", "f", "d", "P"},
                                  {{"KAV_CODEPAGE", "65001"}, {"KAV_CSV", "yes"}});
  EXPECT_EQ(formatter.exit_status, 1);
  EXPECT_EQ(formatter.stdout_bytes.find(setting), 0u);
  EXPECT_NE(formatter.stdout_bytes.find("0\xEF\xBD\xA4" "1\xEF\xBD\xA4header"), std::string::npos);
  const RunResult converter =
      run(KAVZUNO7_PATH, dir, {"2", "c", "no such file"}, {{"KAV_CODEPAGE", "65001"}, {"KAV_CSV", "2"}});
  EXPECT_EQ(converter.exit_status, 1);
  EXPECT_EQ(converter.stdout_bytes.find(setting), 0u);
}

// A quote left open early makes one record of the whole file: the run holds none of it,
// and ends as a quote left open ends it.
TEST(CsvTest, QuoteLeftOpenKeepsMemoryFlat) {
  TempDir dir;
  dir.write("h.txt", "T 30 c N\n");
  dir.write("f.txt", "A C 2 1\nB C 500 2\n");
  // 48 MB, written a line at a time: the run's peak memory counts what its parent held
  // when it began.
  {
    std::ofstream data(dir.file("d.txt"), std::ios::binary);
    data << "a,\"b";
    const std::string line = std::string(100, 'x') + ",\"\"" + std::string(100, 'y') + "\n";
    for (std::size_t size = 0; size < (48u << 20); size += line.size()) data << line;
  }
  for (const char* mode : {"P", "V"}) {
    SCOPED_TRACE(mode);
    const RunResult r = run(KAVRILE7_PATH, dir, {"h.txt", "f.txt", "d.txt", mode}, {{"KAV_CSV", "1"}});
    EXPECT_EQ(r.exit_status, 1);
    // データファイルの1行目で始まる… in code page 932.
    EXPECT_EQ(r.stdout_bytes.substr(0, 17),
              "\x83\x66\x81\x5B\x83\x5E\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xCC" "1");
    if (!e2e::fault_matrix::built_with_sanitizers() && !e2e::testing_windows_programs()) {
      EXPECT_LT(r.max_rss_kb, 16 * 1024);
    }
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"d.txt", "f.txt", "h.txt"}));
  }
}

// Random fields of commas, quotes, line ends, spaces and Japanese text, written by Python's
// csv module under every delimiter code and both code pages, read by the formatter in
// mode V under KAV_CSV, read back by the csv module: the same fields (see the script).
TEST(CsvTest, PythonsCsvModuleReadsBackTheSameFields) {
  const std::string python = e2e::find_tool("python3");
  if (python.empty()) GTEST_SKIP() << "python3 is not installed";
  TempDir dir;
  RunOptions options;
  options.working_directory = dir.path();
  // Fewer rounds under Wine, where every start of the program takes far longer.
  const std::string rounds = e2e::testing_windows_programs() ? "40" : "150";
  const RunResult r = e2e::run_program(
      python, {CSV_DIFFERENTIAL_SCRIPT, e2e::shell_command_for(KAVRILE7_PATH), "23", rounds},
      options);
  EXPECT_EQ(r.exit_status, 0) << r.stdout_bytes;
}

}  // namespace
