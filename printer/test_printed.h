// SPDX-License-Identifier: MIT
#ifndef KAV_PRINTER_TEST_PRINTED_H_
#define KAV_PRINTER_TEST_PRINTED_H_

// Helpers of the tests that run kavprint as a user runs it: listings made by the
// documented pipeline, and the PDF's pages rendered by poppler. The test that includes
// this defines KAVRILE7_PATH and KAVZUNO7_PATH, the programs of the pipeline.

#include <iconv.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "e2e/process.h"

namespace kavprint {

// The C library's conversion of UTF-8 to code page 932; empty when the text has a
// character that code page cannot hold.
inline std::string to_cp932(const std::string& utf8) {
  const iconv_t cd = ::iconv_open("CP932", "UTF-8");
  std::string out(utf8.size() * 2 + 16, '\0');
  char* in = const_cast<char*>(utf8.data());
  std::size_t in_left = utf8.size(), out_left = out.size();
  char* o = out.data();
  const bool ok = ::iconv(cd, &in, &in_left, &o, &out_left) != static_cast<std::size_t>(-1);
  ::iconv_close(cd);
  if (!ok) return "";
  out.resize(out.size() - out_left);
  return out;
}

inline std::string from_cp932(const std::string& cp932) {
  const iconv_t cd = ::iconv_open("UTF-8", "CP932");
  std::string out(cp932.size() * 3 + 16, '\0');
  char* in = const_cast<char*>(cp932.data());
  std::size_t in_left = cp932.size(), out_left = out.size();
  char* o = out.data();
  ::iconv(cd, &in, &in_left, &o, &out_left);
  ::iconv_close(cd);
  out.resize(out.size() - out_left);
  return out;
}

// Runs the documented pipeline on an example in dir and returns the listing's path; code
// is the converter's delimiter code for the data file.
inline std::string make_listing(const e2e::TempDir& dir, const std::string& heading,
                                const std::string& format, const std::string& data,
                                const std::map<std::string, std::string>& env,
                                const std::string& code = "t") {
  e2e::RunOptions options;
  options.working_directory = dir.path();
  options.env = env;
  const auto step = [&](const std::string& program, const std::vector<std::string>& args,
                        const std::string& out) {
    options.stdout_path = dir.file(out);
    const e2e::RunResult r = e2e::run_program(program, args, options);
    EXPECT_EQ(r.exit_status, 0) << program << " > " << out;
  };
  step(KAVZUNO7_PATH, {"1", "t", format}, "format-fw.txt");
  step(KAVZUNO7_PATH, {"2", code, data}, "data-fw.txt");
  step(KAVRILE7_PATH, {heading, "format-fw.txt", "data-fw.txt", "P"}, "ruled.txt");
  step(KAVZUNO7_PATH, {"3", "t", "ruled.txt"}, "listing.txt");
  return dir.file("listing.txt");
}

// A page rendered in shades of grey, 0 black to 255 white.
struct Page {
  int width = 0, height = 0;
  std::string pixels;
  bool dark(int x, int y) const { return static_cast<unsigned char>(pixels[y * width + x]) < 160; }
};

// The pages of a PDF as pdftoppm renders them at 150 dots per inch.
inline std::vector<Page> render(const std::string& pdftoppm, const e2e::TempDir& dir,
                                const std::string& pdf) {
  const e2e::RunResult r =
      e2e::run_program(pdftoppm, {"-gray", "-r", "150", pdf, dir.file("page")});
  EXPECT_EQ(r.exit_status, 0);
  std::vector<Page> pages;
  for (const std::string& name : dir.names()) {
    if (name.rfind("page-", 0) != 0) continue;
    const std::string pgm = dir.read(name);
    Page page;
    int maxval = 0, consumed = 0;
    if (std::sscanf(pgm.c_str(), "P5 %d %d %d%n", &page.width, &page.height, &maxval, &consumed) !=
        3) {
      ADD_FAILURE() << name << " is no PGM file";
      continue;
    }
    page.pixels = pgm.substr(static_cast<std::size_t>(consumed) + 1);
    pages.push_back(page);
  }
  return pages;
}

// The vertical rules of the table on a page: the columns of pixels that are dark on
// every row from the table's top rule to its bottom rule, neighbouring columns taken as
// one rule. The rules across are the rows with the most dark pixels.
inline int unbroken_vertical_rules(const Page& page) {
  std::vector<int> dark_in_row(page.height);
  int most = 0;
  for (int y = 0; y < page.height; ++y) {
    for (int x = 0; x < page.width; ++x) dark_in_row[y] += page.dark(x, y) ? 1 : 0;
    most = std::max(most, dark_in_row[y]);
  }
  int top = -1, bottom = -1;
  for (int y = 0; y < page.height; ++y) {
    if (dark_in_row[y] < most * 3 / 4) continue;
    if (top < 0) top = y;
    bottom = y;
  }
  if (top < 0 || bottom - top < 20) return 0;
  int rules = 0;
  bool in_rule = false;
  for (int x = 0; x < page.width; ++x) {
    bool unbroken = true;
    for (int y = top; y <= bottom && unbroken; ++y) unbroken = page.dark(x, y);
    if (unbroken && !in_rule) ++rules;
    in_rule = unbroken;
  }
  return rules;
}

// The poppler tools that the checks use; each empty where it is not installed.
struct Tools {
  std::string pdftoppm = e2e::find_tool("pdftoppm");
  std::string pdftotext = e2e::find_tool("pdftotext");
  std::string qpdf = e2e::find_tool("qpdf");
};

// A listing of count lines "line N", N from 0.
inline std::string numbered_lines(int count) {
  std::string listing;
  for (int line = 0; line < count; ++line) listing += "line " + std::to_string(line) + "\r\n";
  return listing;
}

// Runs command with sh -c in dir, "$0" standing for program, its standard error in dir's
// stderr.txt.
inline e2e::RunResult run_in_shell(const std::string& program, const e2e::TempDir& dir,
                                   const char* command) {
  e2e::RunOptions options;
  options.working_directory = dir.path();
  options.stderr_path = dir.file("stderr.txt");
  return e2e::run_program("/bin/sh", {"-c", command, program}, options);
}

}  // namespace kavprint

#endif  // KAV_PRINTER_TEST_PRINTED_H_
