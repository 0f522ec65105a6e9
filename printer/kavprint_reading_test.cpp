// SPDX-License-Identifier: MIT
// What a reader gets from kavprint's PDFs of the examples: the text of every page as the
// listing writes it, line for line, from pdftotext with and without -layout; and the page
// of examples/world, rendered by poppler at 150 dots per inch, with every vertical rule
// unbroken and no ink outside the cells that hold it. Each check is skipped when its tool
// is not installed.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/process.h"
#include "printer/test_printed.h"
#include "text/character.h"
#include "text/code_page.h"
#include "text/script_class.h"

namespace {

using e2e::RunOptions;
using e2e::RunResult;
using e2e::TempDir;

const std::string kKavprint = KAVPRINT_PATH;
const std::string kExamples = EXAMPLES_DIR;

// An example of examples/ and how its pipeline runs.
struct Example {
  const char* name;
  const char* data;  // its data file
  const char* code;  // the converter's delimiter code for it
  bool utf8;         // under KAV_CODEPAGE=65001; else code page 932
};

// Makes the example's listing in dir and prints it to listing.pdf there (with the extra
// arguments given); the listing in UTF-8. The run must succeed; its standard error is in
// stderr.txt.
std::string print_example(const TempDir& dir, const Example& example,
                          const std::vector<std::string>& args = {}) {
  const std::map<std::string, std::string> env =
      example.utf8 ? std::map<std::string, std::string>{{"KAV_CODEPAGE", "65001"}}
                   : std::map<std::string, std::string>{};
  const std::string path = kExamples + "/" + example.name + "/";
  const std::string listing = kavprint::make_listing(dir, path + "heading.txt", path + "format.txt",
                                                     path + example.data, env, example.code);
  RunOptions options;
  options.env = env;
  options.stderr_path = dir.file("stderr.txt");
  std::vector<std::string> command = args;
  command.insert(command.end(), {"-o", dir.file("listing.pdf"), listing});
  const RunResult printed = e2e::run_program(kKavprint, command, options);
  EXPECT_EQ(printed.exit_status, 0) << dir.read("stderr.txt");
  const std::string bytes = dir.read("listing.txt");
  return example.utf8 ? bytes : kavprint::from_cp932(bytes);
}

// The lines of text by page: split at form feeds and at line ends (LF or CR LF), with
// white space at the ends of lines, empty lines at the start and end of a page, and empty
// pages at the end left out.
std::vector<std::vector<std::string>> pages_of(const std::string& text) {
  std::vector<std::vector<std::string>> pages(1);
  std::string line;
  const auto end_line = [&] {
    line.erase(line.find_last_not_of(" \t\r") + 1);
    pages.back().push_back(line);
    line.clear();
  };
  for (const char c : text) {
    if (c == '\n' || c == '\f') end_line();
    if (c == '\f') pages.emplace_back();
    if (c != '\n' && c != '\f') line += c;
  }
  end_line();
  for (auto& page : pages) {
    while (!page.empty() && page.back().empty()) page.pop_back();
    while (!page.empty() && page.front().empty()) page.erase(page.begin());
  }
  while (!pages.empty() && pages.back().empty()) pages.pop_back();
  return pages;
}

// The UTF-8 characters of text, each as its bytes.
std::vector<std::string> characters(std::string_view text) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    const std::size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    out.emplace_back(text.substr(i, n));
    i += n;
  }
  return out;
}

// A line of pdftotext's output in the order the PDF holds its text. Poppler takes the
// characters of a line as drawn from left to right, and so turns around each stretch that
// begins with a character written right to left (up to the next left-to-right letter or
// digit), marking it with U+202B before and U+202C after; here each marked stretch is
// turned back and the marks dropped.
std::string as_stored(const std::string& line) {
  constexpr std::string_view kEmbedding = "\u202B", kPop = "\u202C";
  std::string out;
  std::size_t at = 0;
  for (;;) {
    const std::size_t begin = line.find(kEmbedding, at);
    if (begin == std::string::npos) break;
    std::size_t end = line.find(kPop, begin);
    if (end == std::string::npos) end = line.size();
    out += line.substr(at, begin - at);
    std::vector<std::string> stretch = characters(
        std::string_view(line).substr(begin + kEmbedding.size(), end - begin - kEmbedding.size()));
    for (auto c = stretch.rbegin(); c != stretch.rend(); ++c) out += *c;
    at = std::min(line.size(), end + kPop.size());
  }
  return out + line.substr(at);
}

// The text layer of pdf read by pdftotext: with -layout, every page's lines are the
// listing's; without it, every line of the listing is a line of the text, whole and in
// order.
void expect_text_layer(const std::string& pdftotext, const std::string& pdf,
                       const std::string& listing) {
  const RunResult layout = e2e::run_program(pdftotext, {"-layout", pdf, "-"});
  ASSERT_EQ(layout.exit_status, 0);
  std::vector<std::vector<std::string>> text_pages = pages_of(layout.stdout_bytes);
  for (auto& page : text_pages) {
    for (std::string& line : page) line = as_stored(line);
  }
  const std::vector<std::vector<std::string>> listing_pages = pages_of(listing);
  ASSERT_EQ(text_pages.size(), listing_pages.size());
  for (std::size_t p = 0; p < listing_pages.size(); ++p) {
    EXPECT_EQ(text_pages[p], listing_pages[p]) << "page " << p + 1 << " of pdftotext -layout";
  }
  const RunResult raw = e2e::run_program(pdftotext, {pdf, "-"});
  ASSERT_EQ(raw.exit_status, 0);
  std::vector<std::string> raw_lines;
  for (const auto& page : pages_of(raw.stdout_bytes)) {
    for (const std::string& line : page) raw_lines.push_back(as_stored(line));
  }
  std::size_t next = 0;
  for (const auto& page : listing_pages) {
    for (const std::string& line : page) {
      if (line.find_first_not_of(" \u3000") == std::string::npos) continue;
      const auto found =
          std::find(raw_lines.begin() + static_cast<long>(next), raw_lines.end(), line);
      ASSERT_NE(found, raw_lines.end()) << "not a whole line of pdftotext's text: " << line;
      next = static_cast<std::size_t>(found - raw_lines.begin()) + 1;
    }
  }
}

// pdftotext of every page of the examples' PDFs gives back the listing: full-width and
// ordinary spaces kept, rule characters as they stand (not spaced out), each line whole,
// a name written right to left in the order it is stored. Before, the cells of a line
// came out as lines of their own, the full-width spaces were dropped and a space stood
// between the rule characters of every inner rule.
TEST(KavprintReadingTest, TextIsTheListing) {
  const Example examples[] = {
      {"customers", "data.txt", "t", false},
      {"sales", "data.csv", "q", false},
      {"utf8", "data.txt", "t", true},
      {"world", "data.txt", "t", true},
  };
  const kavprint::Tools tools;
  if (tools.pdftotext.empty()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  for (const Example& example : examples) {
    SCOPED_TRACE(example.name);
    TempDir dir;
    const std::string listing = print_example(dir, example);
    expect_text_layer(tools.pdftotext, dir.file("listing.pdf"), listing);
  }
}

// The geometry of a page printed at 10 points in portrait: the margin and the cells, in
// pixels at 150 dots per inch.
constexpr double kPixels = 150.0 / 72;
constexpr double kMargin = 36 * kPixels;
constexpr double kCell = 5 * kPixels;
constexpr double kRow = 10 * kPixels;

// Whether the pixels of page from x0, y0 to x1, y1 (less the outermost pixel on every
// side, which ink at the edge may touch) are white but for the bands around the cell's
// middle across (y_band) and down (x_band), where rules run; bands of 0 are none.
bool white_but_bands(const kavprint::Page& page, double x0, double y0, double x1, double y1,
                     double x_band, double y_band, std::string& where) {
  const double mid_x = (x0 + x1) / 2, mid_y = (y0 + y1) / 2;
  for (int y = static_cast<int>(y0) + 2; y < static_cast<int>(y1) - 1; ++y) {
    for (int x = static_cast<int>(x0) + 2; x < static_cast<int>(x1) - 1; ++x) {
      if (std::abs(x + 0.5 - mid_x) < x_band || std::abs(y + 0.5 - mid_y) < y_band) continue;
      if (page.dark(x, y)) {
        where = std::to_string(x) + "," + std::to_string(y);
        return false;
      }
    }
  }
  return true;
}

// The page of examples/world reads right and keeps its grid: every vertical rule is one
// unbroken column of pixels, and no ink stands where the listing has a space or off the
// strokes of a rule character: no glyph or mark reaches out of its cells into its
// neighbours' padding, across a rule or into the rows of the rules across. (That Arabic,
// Hebrew and Devanagari are drawn with the glyphs of the whole word is the render test's.)
TEST(KavprintReadingTest, WorldKeepsItsGrid) {
  const kavprint::Tools tools;
  if (tools.pdftoppm.empty()) GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
  TempDir dir;
  const std::string listing =
      print_example(dir, {"world", "data.txt", "t", true}, {"-s", "10", "-P"});
  const std::string err = dir.read("stderr.txt");
  if (err.find("fonts-noto-core") != std::string::npos) {
    GTEST_SKIP() << "fonts-noto-core is not installed: " << err;
  }
  EXPECT_EQ(err, "");
  const std::vector<kavprint::Page> pages =
      kavprint::render(tools.pdftoppm, dir, dir.file("listing.pdf"));
  ASSERT_EQ(pages.size(), 1u);
  const kavprint::Page& page = pages.front();
  EXPECT_EQ(kavprint::unbroken_vertical_rules(page), 4);
  const text::CodePage& utf8 = text::code_page_by_number(65001);
  const std::vector<std::string> lines = pages_of(listing).front();
  int checked = 0;
  for (std::size_t row = 0; row < lines.size(); ++row) {
    std::vector<text::Character> line;
    for (std::string_view rest = lines[row]; !rest.empty(); rest.remove_prefix(line.back().bytes)) {
      line.push_back(text::decode_character(utf8, rest));
    }
    // The script class of the character before or after i that is not one of those that
    // stand between words; Other at the ends of the line.
    const auto neighbour = [&](std::size_t i, int step) {
      for (long k = static_cast<long>(i) + step; k >= 0 && k < static_cast<long>(line.size());
           k += step) {
        const text::ScriptClass cls =
            text::script_class(line[static_cast<std::size_t>(k)].code_point);
        if (cls != text::ScriptClass::Between) return cls;
      }
      return text::ScriptClass::Other;
    };
    int column = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
      const text::Character& c = line[i];
      const double x0 = kMargin + column * kCell, x1 = x0 + c.cells * kCell;
      const double y0 = kMargin + static_cast<double>(row) * kRow, y1 = y0 + kRow;
      column += c.cells;
      const bool blank = c.code_point == U' ' || c.code_point == 0x3000;
      const bool rule = c.code_point >= 0x2500 && c.code_point <= 0x257F;
      // A space between two words of a run is the run's to fill as its shaping sets it.
      const bool in_run = blank && neighbour(i, -1) == text::ScriptClass::Shaped &&
                          neighbour(i, 1) == text::ScriptClass::Shaped;
      if ((!blank && !rule) || in_run) continue;
      // A rule's strokes lie along the middle of its cells, a heavy one 1.1 points wide.
      const double band = rule ? 2 * kPixels : 0;
      std::string where;
      EXPECT_TRUE(white_but_bands(page, x0, y0, x1, y1, band, band, where))
          << "ink at " << where << " in the cells of U+" << std::hex
          << static_cast<unsigned>(c.code_point) << std::dec << " at line " << row + 1 << ", cell "
          << column - c.cells;
      ++checked;
    }
  }
  EXPECT_GT(checked, 500);
}

}  // namespace
