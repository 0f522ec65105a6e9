// SPDX-License-Identifier: MIT
// kavprint as a user runs it: listings made by the documented pipeline, printed, then
// rendered by poppler at 150 dots per inch and read back with pdftotext, as a reader
// would see and search them; and its command line. Each check is skipped when its tool is
// not installed.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "e2e/process.h"
#include "printer/test_printed.h"

namespace {

using e2e::RunOptions;
using e2e::RunResult;
using e2e::TempDir;
using kavprint::from_cp932;
using kavprint::make_listing;
using kavprint::Page;
using kavprint::render;
using kavprint::to_cp932;
using kavprint::Tools;
using kavprint::unbroken_vertical_rules;

const std::string kKavprint = KAVPRINT_PATH;
const std::string kExamples = EXAMPLES_DIR;

// One table in every script the listings hold: CJK and its extension B, Hangul, emoji
// with a skin tone, a flag and a ZWJ family, combining accents, precomposed accents,
// Greek. Its date line is left out, so that the page does not depend on the clock.
const char kHeading[] = "世界の顧客\t40\tt\tN\tB\n";
const char kFormat[] = "顧客名\tC\t16\t1\n国\tC\t12\t2\n注文\tC\t24\t3\n";
const char kRecords[] =
    "𠮷野家 一郎\t日本\tお茶 ☕ と寿司 🍣\n"
    "김민준\t한국\t비빔밥 두 그릇\n"
    "Zoë Müller\tDeutschland\tcafé crème\n"
    "José Ñúñez\tEspaña\t👨‍👩‍👧 paella\n"
    "Αλέξανδρος\tΕλλάδα\tμουσακάς\n"
    "Cafe\u0301 Re\u0301sume\u0301\tFrance\tcre\u0300me bru\u0302le\u0301e\n"
    "👍🏽 Ок\t🇯🇵 Россия\t❤️ 2 × 3\n";

// The same kind of table in what code page 932 holds: kanji, kana (half-width ones made
// full-width by the converter), symbols, Greek and Cyrillic.
const char kRecords932[] =
    "山田 太郎\t日本\tお茶と寿司 ×2\n"
    "ｶﾀｶﾅ ﾃｽﾄ\tＡＢＣ\t①②③ ㈱ № ∑\n"
    "Νικολαου Ελενη\tΕλλαδα\tμουσακα\n"
    "Иван Петров\tРоссия\tборщ ±3°\n";

// The characters of a text but its white space, in order.
std::u32string characters_of(const std::string& utf8) {
  std::u32string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    const int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    char32_t c = n == 1 ? b : b & (0xFF >> (n + 1));
    for (int k = 1; k < n && i + k < utf8.size(); ++k) c = (c << 6) | (utf8[i + k] & 0x3F);
    i += static_cast<std::size_t>(n);
    if (c == U' ' || c == U'\t' || c == U'\r' || c == U'\n' || c == U'\f' || c == 0x3000) continue;
    out += c;
  }
  return out;
}

// Prints listing and checks what a reader gets: a PDF that qpdf passes, every page's
// table with rules vertical unbroken columns of pixels from top to bottom, as many as
// the table has, and the text of the listing back from the text layer.
void check_printed(const TempDir& dir, const std::string& listing, const std::string& listing_utf8,
                   const std::map<std::string, std::string>& env, int vertical_rules) {
  const Tools tools;
  RunOptions options;
  options.env = env;
  options.stderr_path = dir.file("stderr.txt");
  const std::string pdf = dir.file("listing.pdf");
  const RunResult printed = e2e::run_program(kKavprint, {"-o", pdf, listing}, options);
  ASSERT_EQ(printed.exit_status, 0) << dir.read("stderr.txt");
  EXPECT_EQ(dir.read("stderr.txt"), "");
  if (tools.qpdf.empty()) {
    std::printf("qpdf is not installed: the PDF's structure is not checked\n");
  } else {
    const RunResult check = e2e::run_program(tools.qpdf, {"--check", pdf});
    EXPECT_EQ(check.exit_status, 0) << check.stdout_bytes;
  }
  if (tools.pdftoppm.empty()) {
    GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
  }
  const std::vector<Page> pages = render(tools.pdftoppm, dir, pdf);
  ASSERT_FALSE(pages.empty());
  for (std::size_t i = 0; i < pages.size(); ++i) {
    EXPECT_EQ(unbroken_vertical_rules(pages[i]), vertical_rules) << "page " << i + 1;
  }
  if (tools.pdftotext.empty()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  const RunResult text = e2e::run_program(tools.pdftotext, {"-layout", pdf, "-"});
  ASSERT_EQ(text.exit_status, 0);
  EXPECT_TRUE(characters_of(text.stdout_bytes) == characters_of(listing_utf8))
      << "text layer:\n"
      << text.stdout_bytes << "\nlisting:\n"
      << listing_utf8;
}

TEST(KavprintTest, TableInEveryScriptPrintsStraight) {
  const struct {
    const char* what;
    std::map<std::string, std::string> env;
  } cases[] = {
      {"UTF-8, ambiguous wide", {{"KAV_CODEPAGE", "65001"}}},
      {"UTF-8, ambiguous narrow", {{"KAV_CODEPAGE", "65001"}, {"KAV_AMBIGUOUS_WIDTH", "1"}}},
      {"code page 932", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const bool cp932 = c.env.empty();
    ASSERT_FALSE(to_cp932(kRecords932).empty());
    dir.write("heading.txt", cp932 ? to_cp932(kHeading) : kHeading);
    dir.write("format.txt", cp932 ? to_cp932(kFormat) : kFormat);
    dir.write("data.txt", cp932 ? to_cp932(kRecords932) : kRecords);
    const std::string listing = make_listing(dir, dir.file("heading.txt"), dir.file("format.txt"),
                                             dir.file("data.txt"), c.env);
    const std::string bytes = dir.read("listing.txt");
    check_printed(dir, listing, cp932 ? from_cp932(bytes) : bytes, c.env, 4);
  }
}

TEST(KavprintTest, ExamplesPrintStraight) {
  const struct {
    const char* example;
    const char* data;
    int vertical_rules;
  } cases[] = {{"customers", "data.txt", 3}, {"sales", "data.csv", 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.example);
    TempDir dir;
    const std::string example = kExamples + "/" + c.example + "/";
    // The sales data are comma-separated in quote mode.
    const std::string code = std::string(c.example) == "sales" ? "q" : "t";
    const std::string listing = make_listing(dir, example + "heading.txt", example + "format.txt",
                                             example + c.data, {}, code);
    check_printed(dir, listing, from_cp932(dir.read("listing.txt")), {}, c.vertical_rules);
  }
}

// A character that no installed font has is drawn as a box and named on standard error
// with the package to install; the run succeeds.
TEST(KavprintTest, CharacterWithoutFontIsNamed) {
  TempDir dir;
  dir.write("listing.txt", "a \xEE\x80\x80 b\n");  // U+E000, private use
  RunOptions options;
  options.env = {{"KAV_CODEPAGE", "65001"}};
  options.stderr_path = dir.file("stderr.txt");
  const RunResult r =
      e2e::run_program(kKavprint, {"-o", dir.file("out.pdf"), dir.file("listing.txt")}, options);
  EXPECT_EQ(r.exit_status, 0);
  const std::string message = dir.read("stderr.txt");
  if (message.empty()) GTEST_SKIP() << "an installed font has U+E000";
  EXPECT_NE(message.find("U+E000"), std::string::npos) << message;
  EXPECT_FALSE(dir.read("out.pdf").empty());
}

// A file that is no listing prints what it holds, whatever its bytes.
TEST(KavprintTest, BinaryInputPrints) {
  const Tools tools;
  std::string bytes;
  std::uint32_t state = 12345;
  for (int i = 0; i < 20000; ++i) {
    state = state * 1103515245u + 12345u;
    bytes += static_cast<char>(state >> 24);
  }
  for (const char* code_page : {"932", "65001"}) {
    SCOPED_TRACE(code_page);
    TempDir dir;
    dir.write("binary", bytes);
    RunOptions options;
    options.env = {{"KAV_CODEPAGE", code_page}};
    options.stderr_path = dir.file("stderr.txt");
    const RunResult r =
        e2e::run_program(kKavprint, {"-o", dir.file("out.pdf"), dir.file("binary")}, options);
    EXPECT_EQ(r.exit_status, 0) << dir.read("stderr.txt");
    if (!tools.qpdf.empty()) {
      EXPECT_EQ(e2e::run_program(tools.qpdf, {"--check", dir.file("out.pdf")}).exit_status, 0);
    }
  }
}

// A listing on standard input, from a pipe, prints as the same file named does.
TEST(KavprintTest, StandardInputFromAPipe) {
  TempDir dir;
  std::string listing;
  for (int page = 0; page < 3; ++page) {
    if (page > 0) listing += "\f";
    for (int line = 0; line < 50; ++line) listing += "line " + std::to_string(line) + "\r\n";
  }
  dir.write("listing.txt", listing);
  RunOptions options;
  options.working_directory = dir.path();
  const RunResult piped = e2e::run_program(
      "/bin/sh", {"-c", "cat listing.txt | \"$0\" > piped.pdf", kKavprint}, options);
  ASSERT_EQ(piped.exit_status, 0);
  const RunResult named = e2e::run_program(kKavprint, {"-o", "named.pdf", "listing.txt"}, options);
  ASSERT_EQ(named.exit_status, 0);
  const std::string pdfinfo = e2e::find_tool("pdfinfo");
  if (pdfinfo.empty()) GTEST_SKIP() << "pdfinfo (poppler-utils) is not installed";
  const RunResult a = e2e::run_program(pdfinfo, {dir.file("piped.pdf")});
  const RunResult b = e2e::run_program(pdfinfo, {dir.file("named.pdf")});
  const auto line = [](const std::string& info, const std::string& key) {
    const std::size_t at = info.find(key);
    return at == std::string::npos ? std::string() : info.substr(at, info.find('\n', at) - at);
  };
  EXPECT_EQ(line(a.stdout_bytes, "Pages:"), "Pages:           3");
  EXPECT_EQ(line(a.stdout_bytes, "Page size:"), line(b.stdout_bytes, "Page size:"));
}

TEST(KavprintTest, CommandLine) {
  TempDir dir;
  dir.write("listing.txt", "a\n");
  dir.write("wide.txt", std::string(100, 'x') + "\n");
  const struct {
    std::vector<std::string> args;
    int status;
    const char* out;  // on standard output
    const char* err;  // on standard error
  } cases[] = {
      {{"-h"}, 0, "Usage: kavprint", ""},
      {{"--version"}, 0, "kavprint 0.1.0\n", ""},
      {{"-q"}, 2, "", "kavprint: unknown option -q\nTry 'kavprint -h' for more information.\n"},
      {{dir.file("none.txt")}, 1, "", "No such file or directory"},
      {{"-o", dir.file("no/such/dir/out.pdf"), dir.file("listing.txt")},
       1,
       "",
       "No such file or directory"},
      {{"-o", dir.file("listing.txt"), dir.file("./listing.txt")}, 2, "", "would overwrite"},
      {{"-o", dir.path(), dir.file("listing.txt")}, 1, "", "Is a directory"},
      {{"-o", dir.path() + "/", dir.file("listing.txt")}, 1, "", "Is a directory"},
      {{"-s", "600", dir.file("listing.txt")}, 2, "", "too large for a4 paper (at most 523)"},
      {{"-s", "530", "-p", "letter", "-o", dir.file("l.pdf"), dir.file("listing.txt")}, 0, "", ""},
      // Size and orientation given: the listing is not measured first, and what did not fit
      // is told once it is printed.
      {{"-s", "30", "-P", "-o", dir.file("w.pdf"), dir.file("wide.txt")},
       0,
       "",
       "some lines or pages did not fit"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.front());
    RunOptions options;
    options.stderr_path = dir.file("stderr.txt");
    const RunResult r = e2e::run_program(kKavprint, c.args, options);
    EXPECT_EQ(r.exit_status, c.status);
    EXPECT_NE(r.stdout_bytes.find(c.out), std::string::npos) << r.stdout_bytes;
    const std::string err = dir.read("stderr.txt");
    EXPECT_NE(err.find(c.err), std::string::npos) << err;
    if (c.status != 0) {
      EXPECT_TRUE(r.stdout_bytes.empty());
    }
  }
  EXPECT_EQ(dir.read("listing.txt"), "a\n");
}

TEST(KavprintTest, ManualPageRendersWithoutWarnings) {
  const std::string groff = e2e::find_tool("groff");
  if (groff.empty()) GTEST_SKIP() << "groff is not installed";
  const std::string page = kExamples + "/../man/kavprint.1";
  const RunResult warnings = e2e::run_program(
      "/bin/sh", {"-c", "\"$0\" -ww -man -Tutf8 \"$1\" 2>&1 >/dev/null", groff, page});
  EXPECT_EQ(warnings.exit_status, 0);
  EXPECT_EQ(warnings.stdout_bytes, "");
  const RunResult text = e2e::run_program(groff, {"-man", "-Tutf8", "-P-cbou", page});
  EXPECT_NE(text.stdout_bytes.find("EXIT STATUS"), std::string::npos);
  EXPECT_NE(text.stdout_bytes.find("SEE ALSO"), std::string::npos);
}

}  // namespace
