// SPDX-License-Identifier: MIT
// Code page 65001 against code page 932. For input that code page 932 holds, whose
// double-byte characters are two cells and single-byte characters one cell in Unicode,
// each a cluster of its own there (not the half-width sound marks, which join the kana
// before them under UTF-8 and are cut from it under code page 932), every run under
// UTF-8 of the UTF-8 form of the input gives the UTF-8 form of what the same run gives
// under code page 932, with the same exit status: listings with their wrap points and
// page breaks, plain lines, messages, usage texts, and the converter's three modes. The
// inputs are random (a fixed seed), the conversions the C library's.

#include <iconv.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "e2e/process.h"
#include "text/cluster_class.h"
#include "text/cp932_unicode.h"
#include "text/test_bytes.h"
#include "text/unicode_width.h"

namespace {

using e2e::RunOptions;
using e2e::RunResult;
using e2e::TempDir;

// The C library's conversion between code page 932 and UTF-8; "(no conversion)" when it
// fails, which no output of the programs equals.
std::string convert(const std::string& bytes, const char* to, const char* from) {
  const iconv_t cd = ::iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return "(no conversion)";
  std::string out(bytes.size() * 2 + 16, '\0');
  char* in = const_cast<char*>(bytes.data());
  std::size_t in_left = bytes.size();
  char* o = out.data();
  std::size_t out_left = out.size();
  const bool ok = ::iconv(cd, &in, &in_left, &o, &out_left) != static_cast<std::size_t>(-1);
  ::iconv_close(cd);
  if (!ok) return "(no conversion)";
  out.resize(out.size() - out_left);
  return out;
}
std::string utf8_of(const std::string& cp932) { return convert(cp932, "UTF-8", "CP932"); }

using Random = text::TestBytes;

// True once in n draws.
bool one_in(Random& r, std::size_t n) { return r.below(n) == 0; }

// Whether code point c is a cluster of its own after any character of code page 932.
bool alone(char32_t c) { return text::code_point_class(c).breaks() == text::BreakClass::Other; }

// The code page 932 characters of the inputs: every one whose Unicode form has as many
// cells (wide setting) as it has bytes and joins no character before it in a cluster,
// but the controls, which are added by hand.
struct CharacterPool {
  std::vector<std::string> single;
  std::vector<std::string> wide;
  CharacterPool() {
    for (int b = 0x20; b <= 0xDF; ++b) {
      const char32_t c = text::cp932_code_point(static_cast<unsigned char>(b), 0);
      if (c != 0 && c != 0x7F && text::code_point_cells(c, false) == 1 && alone(c)) {
        single.emplace_back(1, static_cast<char>(b));
      }
    }
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
      for (int trail = 0x40; trail <= 0xFC; ++trail) {
        const char32_t c = text::cp932_code_point(static_cast<unsigned char>(lead),
                                                  static_cast<unsigned char>(trail));
        if (c == 0 || text::code_point_cells(c, false) != 2 || !alone(c)) continue;
        const std::string bytes{static_cast<char>(lead), static_cast<char>(trail)};
        // Several codes of code page 932 share a code point; only the one that the way
        // back gives is the same text both ways.
        if (convert(utf8_of(bytes), "CP932", "UTF-8") == bytes) wide.push_back(bytes);
      }
    }
  }
};

// A random text of about n characters: mostly letters and full-width characters, now and
// then a control byte, a quote, a delimiter or a space.
std::string random_text(Random& r, const CharacterPool& pool, std::size_t n,
                        const std::string& extra) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t k = r.below(20);
    if (k < 8) {
      s += pool.wide[r.below(pool.wide.size())];
    } else if (k < 16) {
      s += pool.single[r.below(pool.single.size())];
    } else if (k == 16 && !extra.empty()) {
      s += extra;
    } else if (k == 17) {
      s += " ";
    } else if (k == 18) {
      s += std::string(1, "\t\x0B\"\r,"[r.below(5)]);
    } else if (k == 19 && one_in(r, 2)) {
      // A word of ASCII letters and digits, as numbers and codes are: eight bytes and
      // more in a row below 80, which the passes take at once.
      for (std::size_t j = 8 + r.below(8); j > 0; --j) s += "0123456789ABCXYZabcxyz-."[r.below(24)];
    } else {
      s += pool.single[r.below(pool.single.size())];
    }
  }
  return s;
}

// A name with no white space, for the format file and the title.
std::string random_name(Random& r, const CharacterPool& pool, std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) {
    std::string c = one_in(r, 2) ? pool.wide[r.below(pool.wide.size())]
                                 : pool.single[r.below(pool.single.size())];
    if (c == " ") c = "_";
    s += c;
  }
  return s;
}

struct Case {
  std::string heading, format, data;
  std::vector<std::string> delimiter_codes;  // the converter's, for mode 2
};

// Lines that a file may begin with. Under UTF-8 the first read of an input file takes its
// first two bytes alone (to see whether they are a UTF-16 byte order mark), and these put
// a line end, a CR waiting for its LF, a half-width katakana or a full-width character
// across that cut.
const char* const kOpenings[] = {"\n", "\r\n", "a\r\n", "\xB1\n", "\x82\xA0\r\n"};

// The case of the given index: its delimiter code is the one the index picks, so that
// every code is met as often as the others; everything else is drawn.
Case random_case(Random& r, const CharacterPool& pool, int index, bool with_date) {
  with_date = with_date && one_in(r, 4);
  // Delimiter codes that are one character in both code pages; ｱ is one byte in 932.
  const char* const codes[] = {"t", "s", "c", "q", ";", "|", "\xB1", "x"};
  const std::string code = codes[index % 8];
  const std::string delimiter = code == "t"                    ? "\t"
                                : code == "s"                  ? " "
                                : (code == "c" || code == "q") ? ","
                                                               : code;
  const char* const dates[] = {"N", "R", "D", "T", "?"};
  Case c;
  // One data file in eight is empty; the others hold enough records for several pages at
  // most page lengths, and half of them begin with one of the openings.
  const bool empty = one_in(r, 8);
  const std::size_t lines = empty ? 0 : 1 + r.below(31);
  if (!empty && one_in(r, 2)) c.data = kOpenings[r.below(std::size(kOpenings))];
  c.heading = (one_in(r, 4) ? "  " : "") + random_name(r, pool, 1 + r.below(12)) + "\t" +
              std::to_string(1 + r.below(14)) + "\t" + code + "\t" +
              (with_date ? dates[r.below(5)] : "N") + "\t" + (one_in(r, 2) ? "B" : "R");
  // A record limit in one case of four, from 0 to past the last line (an opening's empty
  // line counts).
  if (one_in(r, 4)) c.heading += "\t" + std::to_string(r.below(lines + 3));
  c.heading += one_in(r, 2) ? "\r\n" : "\n";
  const std::size_t items = 1 + r.below(5);
  int next = 1;
  for (std::size_t k = 0; k < items; ++k) {
    const bool shown = !one_in(r, 5);
    // Names short enough that their line stays a line (pieces are counted in bytes).
    c.format += random_name(r, pool, 1 + r.below(10)) + "\t" + (shown ? "C" : "E") + "\t" +
                std::to_string(1 + r.below(16)) + "\t" +
                (shown ? std::to_string(one_in(r, 25) ? 7 : next++) : "X") + "\n";
  }
  for (std::size_t l = 0; l < lines; ++l) {
    const std::size_t fields = 1 + r.below(items + 2);
    for (std::size_t f = 0; f < fields; ++f) {
      if (f > 0) c.data += delimiter;
      c.data += random_text(r, pool, r.below(one_in(r, 3) ? 50 : 8), one_in(r, 3) ? delimiter : "");
    }
    c.data += one_in(r, 3) ? "\r\n" : "\n";
  }
  return c;
}

struct Pair {
  RunResult sjis;
  RunResult utf8;
};

// Runs program with args under both code pages; the 932 side in dir932, the UTF-8 side
// in dir8, each with its own files.
Pair run_both(const std::string& program, const std::vector<std::string>& args,
              const TempDir& dir932, const TempDir& dir8, bool fixed_clock) {
  Pair p;
  for (const bool utf8 : {false, true}) {
    RunOptions options;
    options.working_directory = (utf8 ? dir8 : dir932).path();
    options.env = {{"KAV_CODEPAGE", utf8 ? "65001" : "932"}, {"TZ", "UTC"}};
    std::vector<std::string> all = args;
    std::string run = program;
    if (fixed_clock) {
      all.insert(all.begin(), {"2002-03-08 09:05:00", program});
      run = "/usr/bin/faketime";
    }
    (utf8 ? p.utf8 : p.sjis) = e2e::run_program(run, all, options);
  }
  return p;
}

void expect_same(const Pair& p, const std::string& what) {
  SCOPED_TRACE(what);
  EXPECT_EQ(p.utf8.exit_status, p.sjis.exit_status);
  EXPECT_TRUE(p.utf8.stdout_bytes == utf8_of(p.sjis.stdout_bytes))
      << "under 932 (as UTF-8):\n"
      << utf8_of(p.sjis.stdout_bytes) << "\nunder 65001:\n"
      << p.utf8.stdout_bytes;
}

bool same(const Pair& p) {
  return p.utf8.exit_status == p.sjis.exit_status &&
         p.utf8.stdout_bytes == utf8_of(p.sjis.stdout_bytes);
}

// A file of each case for the converter, in both code pages.
struct Piece {
  std::string sjis;
  std::string utf8;
};

// Runs Kavzuno7 with args and then file on the pieces of every case, one after the other
// in that file after the opening line, under both code pages. The converter keeps nothing
// from one line to the next (no piece leaves a double-byte character open), so the run is
// the runs of the pieces, and takes one start of each program instead of one per case.
// Where it differs, the pieces are run one at a time to name the first case that differs.
void expect_same_for_every_piece(std::vector<std::string> args, const std::string& file,
                                 const std::string& opening, const std::vector<Piece>& pieces,
                                 const TempDir& dir932, const TempDir& dir8,
                                 const std::string& what) {
  args.push_back(file);
  const auto write = [&](std::size_t from, std::size_t to) {
    std::string sjis = opening;
    std::string utf8 = utf8_of(opening);
    for (std::size_t k = from; k < to; ++k) {
      sjis += pieces[k].sjis;
      utf8 += pieces[k].utf8;
    }
    dir932.write(file, sjis);
    dir8.write(file, utf8);
  };
  write(0, pieces.size());
  const Pair all = run_both(KAVZUNO7_PATH, args, dir932, dir8, false);
  if (same(all)) return;
  for (std::size_t k = 0; k < pieces.size(); ++k) {
    write(k, k + 1);
    const Pair one = run_both(KAVZUNO7_PATH, args, dir932, dir8, false);
    if (!same(one)) {
      expect_same(one, what + ", case " + std::to_string(k));
      return;
    }
  }
  expect_same(all, what + ", every case at once");
}

// Random cases: Kavrile7 in its three modes on each case's heading, format and data
// files; Kavzuno7 1 on every format file, 2 with each delimiter code on every data file,
// and 3 on every listing of mode P and every data file.
TEST(Utf8DifferentialTest, RandomRunsGiveTheUtf8FormOfTheirCodePage932Output) {
  const CharacterPool pool;
  ASSERT_GT(pool.wide.size(), 6000u);
  const bool windows = e2e::testing_windows_programs();
  // The clock is fixed where faketime reaches the programs: not through Wine.
  const bool fixed_clock = !windows && ::access("/usr/bin/faketime", X_OK) == 0;
  Random r(20261213);
  const int cases = windows ? 16 : 64;
  TempDir dir932;
  TempDir dir8;
  std::vector<Piece> formats;
  std::vector<Piece> data;
  std::vector<Piece> listings;
  for (int i = 0; i < cases; ++i) {
    SCOPED_TRACE(testing::Message() << "case " << i);
    const Case c = random_case(r, pool, i, fixed_clock);
    // Only a run with a date line needs the fixed clock.
    const bool clock = fixed_clock && c.heading.find("\tN\t") == std::string::npos;
    for (const auto& [name, bytes] :
         {std::pair{"h.txt", c.heading}, {"f.txt", c.format}, {"d.txt", c.data}}) {
      dir932.write(name, bytes);
      dir8.write(name, utf8_of(bytes));
    }
    formats.push_back({c.format, utf8_of(c.format)});
    data.push_back({c.data, utf8_of(c.data)});
    for (const char* mode : {"P", "N", "V"}) {
      const Pair p =
          run_both(KAVRILE7_PATH, {"h.txt", "f.txt", "d.txt", mode}, dir932, dir8, clock);
      expect_same(p, std::string("Kavrile7 ") + mode);
      if (std::string(mode) == "P") listings.push_back({p.sjis.stdout_bytes, p.utf8.stdout_bytes});
    }
    if (HasFailure()) return;  // one case's differences are enough to read
  }
  // An empty file in each mode, then the files of every case, each run of the converter
  // beginning with the next opening.
  for (const char* mode : {"1", "2", "3"}) {
    dir932.write("empty.txt", "");
    dir8.write("empty.txt", "");
    expect_same(run_both(KAVZUNO7_PATH, {mode, "t", "empty.txt"}, dir932, dir8, false),
                std::string("Kavzuno7 ") + mode + " on an empty file");
  }
  std::size_t run = 0;
  const auto opening = [&run] { return kOpenings[run++ % std::size(kOpenings)]; };
  expect_same_for_every_piece({"1", "t"}, "f.txt", opening(), formats, dir932, dir8, "Kavzuno7 1");
  for (const char* code : {"t", "s", "c", "q", "p", "l", "r", "x"}) {
    expect_same_for_every_piece({"2", code}, "d.txt", opening(), data, dir932, dir8,
                                std::string("Kavzuno7 2 ") + code);
  }
  expect_same_for_every_piece({"3", "t"}, "ruled.txt", opening(), listings, dir932, dir8,
                              "Kavzuno7 3 on the listings");
  expect_same_for_every_piece({"3", "t"}, "d.txt", opening(), data, dir932, dir8,
                              "Kavzuno7 3 on the data");
}

// The usage texts and the messages, each program's, are the same texts in UTF-8.
TEST(Utf8DifferentialTest, UsageTextsAndMessages) {
  TempDir dir932;
  TempDir dir8;
  for (TempDir* d : {&dir932, &dir8}) {
    d->write("h.txt", "T 30 t\n");
    d->write("bad-h.txt", "T\n");
    d->write("f.txt", "A C 4 1\n");
    d->write("bad-f.txt", "A C 4 2\n");
    d->write("wide-f.txt", "A C 600 1\n");
    d->write("d.txt", "a\n");
  }
  const struct {
    const char* what;
    const char* program;
    std::vector<std::string> args;
  } cases[] = {
      {"formatter usage", KAVRILE7_PATH, {}},
      {"converter usage", KAVZUNO7_PATH, {"1"}},
      {"formatter, no data file", KAVRILE7_PATH, {"h.txt", "f.txt", "none.txt", "P"}},
      {"formatter, heading content", KAVRILE7_PATH, {"bad-h.txt", "f.txt", "d.txt", "P"}},
      {"formatter, output order", KAVRILE7_PATH, {"h.txt", "bad-f.txt", "d.txt", "P"}},
      {"formatter, total width", KAVRILE7_PATH, {"h.txt", "wide-f.txt", "d.txt", "P"}},
      {"converter, no text file", KAVZUNO7_PATH, {"2", "t", "none.txt"}},
  };
  for (const auto& c : cases) {
    const Pair p = run_both(c.program, c.args, dir932, dir8, false);
    EXPECT_FALSE(p.sjis.stdout_bytes.empty()) << c.what;
    expect_same(p, c.what);
  }
}

// KAV_CODEPAGE names a code page by number, or UTF-8 as utf8 or utf-8 in any case. Any
// other value stops both programs with a message and status 1 before a file is opened (the
// files here are all there, or all missing), but after the usage text of a short command
// line. On Windows the value is read as the text it is: full-width digits are no digits.
TEST(CodePageSettingTest, NamesAndValuesThatNameNone) {
  const std::string formatter_message = convert(
      "環境変数KAV_CODEPAGEの値に間違いがあります｡\r\n"
      "指定できる値は932､936､949､950､1252､65001､utf8､utf-8です｡\r\n",
      "CP932", "UTF-8");
  const std::string converter_message = convert(
      "環境変数KAV_CODEPAGEの値に間違いがあります。\r\n"
      "指定できる値は932、936、949、950、1252、65001、utf8、utf-8です。\r\n",
      "CP932", "UTF-8");
  TempDir dir;
  dir.write("h.txt", "T 30 t N\n");
  dir.write("f.txt", "A C 6 1\n");
  dir.write("d.txt", "caf\xC3\xA9  \xE2\x94\x82\n");  // café, two spaces, │
  const std::vector<std::string> listing = {"h.txt", "f.txt", "d.txt", "N"};
  const std::vector<std::string> spaces = {"3", "t", "d.txt"};
  const auto run = [&dir](const char* program, const std::vector<std::string>& args,
                          const std::map<std::string, std::string>& env) {
    RunOptions options;
    options.working_directory = dir.path();
    options.env = env;
    return e2e::run_program(program, args, options);
  };
  const RunResult utf8 = run(KAVRILE7_PATH, listing, {{"KAV_CODEPAGE", "65001"}});
  const RunResult utf8_spaces = run(KAVZUNO7_PATH, spaces, {{"KAV_CODEPAGE", "65001"}});
  const RunResult sjis = run(KAVRILE7_PATH, listing, {{"KAV_CODEPAGE", "932"}});
  const RunResult sjis_spaces = run(KAVZUNO7_PATH, spaces, {{"KAV_CODEPAGE", "932"}});
  ASSERT_EQ(utf8.exit_status, 0);
  ASSERT_EQ(sjis.exit_status, 0);
  ASSERT_NE(utf8.stdout_bytes, sjis.stdout_bytes);
  ASSERT_NE(utf8_spaces.stdout_bytes, sjis_spaces.stdout_bytes);
  const std::string full_width_65001 =
      "\xEF\xBC\x90\xEF\xBC\x96\xEF\xBC\x95\xEF\xBC\x90"
      "\xEF\xBC\x90\xEF\xBC\x91";  // ０６５００１
  const struct {
    const char* what;
    std::string value;
    int status;
    std::string listing;  // Kavrile7's output
    std::string spaces;   // Kavzuno7 3's output
  } cases[] = {
      {"utf8", "utf8", 0, utf8.stdout_bytes, utf8_spaces.stdout_bytes},
      {"UTF-8", "UTF-8", 0, utf8.stdout_bytes, utf8_spaces.stdout_bytes},
      {"Utf-8", "Utf-8", 0, utf8.stdout_bytes, utf8_spaces.stdout_bytes},
      {"empty", "", 0, sjis.stdout_bytes, sjis_spaces.stdout_bytes},
      {"a typo", "65000", 1, formatter_message, converter_message},
      {"utf16", "utf16", 1, formatter_message, converter_message},
      {"a space before the number", " 936", 1, formatter_message, converter_message},
      {"full-width digits", full_width_65001, 1, formatter_message, converter_message},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::map<std::string, std::string> env = {{"KAV_CODEPAGE", c.value}};
    const RunResult k = run(KAVRILE7_PATH, listing, env);
    EXPECT_EQ(k.exit_status, c.status);
    EXPECT_EQ(k.stdout_bytes, c.listing);
    const RunResult z = run(KAVZUNO7_PATH, spaces, env);
    EXPECT_EQ(z.exit_status, c.status);
    EXPECT_EQ(z.stdout_bytes, c.spaces);
    if (c.status == 0) continue;
    // Nothing is opened: missing files give the same message.
    EXPECT_EQ(run(KAVRILE7_PATH, {"none", "none", "none", "P"}, env).stdout_bytes, c.listing);
    EXPECT_EQ(run(KAVZUNO7_PATH, {"3", "t", "none"}, env).stdout_bytes, c.spaces);
    // Too few arguments: the usage text and status 255 come first.
    const RunResult usage_k = run(KAVRILE7_PATH, {}, env);
    const RunResult usage_z = run(KAVZUNO7_PATH, {"3"}, env);
    EXPECT_EQ(usage_k.exit_status, 255);
    EXPECT_EQ(usage_z.exit_status, 255);
    EXPECT_EQ(usage_k.stdout_bytes, run(KAVRILE7_PATH, {}, {}).stdout_bytes);
    EXPECT_EQ(usage_z.stdout_bytes, run(KAVZUNO7_PATH, {"3"}, {}).stdout_bytes);
  }
  // KAV_AMBIGUOUS_WIDTH=1 in full-width digits is not 1: ambiguous characters stay wide.
  EXPECT_EQ(run(KAVRILE7_PATH, listing,
                {{"KAV_CODEPAGE", "65001"}, {"KAV_AMBIGUOUS_WIDTH", "\xEF\xBC\x91"}})
                .stdout_bytes,
            utf8.stdout_bytes);
  EXPECT_NE(run(KAVRILE7_PATH, listing, {{"KAV_CODEPAGE", "65001"}, {"KAV_AMBIGUOUS_WIDTH", "1"}})
                .stdout_bytes,
            utf8.stdout_bytes);
}

// What code page 932 cannot hold, in whole runs under UTF-8: each listing is one column
// of width 6 and one of width 2, no date line, 30 lines per page.
std::string box(bool narrow, const std::string& glyph, const std::string& continuation) {
  return narrow ? glyph + continuation : glyph;
}

// The N listing of the rows (each row: its two cells' sub-lines, padded), in the setting.
std::string listing(bool narrow, const std::vector<std::vector<std::string>>& rows) {
  const std::string h = box(narrow, "─", "─");
  const std::string bar = box(narrow, "│", " ");
  const std::string top =
      box(narrow, "┌", "─") + h + h + h + box(narrow, "┬", "─") + h + box(narrow, "┐", " ");
  const std::string mid =
      box(narrow, "├", "─") + h + h + h + box(narrow, "┼", "─") + h + box(narrow, "┤", " ");
  const std::string bottom =
      box(narrow, "└", "─") + h + h + h + box(narrow, "┴", "─") + h + box(narrow, "┘", " ");
  std::string out = "T\r\n" + top + "\r\n" + bar + "A     " + bar + "B " + bar + "\r\n";
  for (std::size_t i = 0; i < rows.size(); ++i) {
    out += mid + "\r\n";
    for (std::size_t sub = 0; sub < rows[i].size(); sub += 2) {
      out += bar + rows[i][sub] + bar + rows[i][sub + 1] + bar + "\r\n";
    }
  }
  out += bottom + "\r\n     - 1 -\r\n(総件数:" + std::to_string(rows.size()) + ")\r\n";
  return out;
}

TEST(Utf8ListingTest, WhatCodePage932CannotHold) {
  const struct {
    const char* what;
    std::string data;  // one line, two fields
    bool narrow;
    std::vector<std::string> row;  // the cells of each sub-line, padded
  } cases[] = {
      {"CJK beyond code page 932", "𠮷野家\t𩸽", false, {"𠮷野家", "𩸽"}},
      {"emoji, two cells each", "☕🍣x\t😀", false, {"☕🍣x ", "😀"}},
      {"Hangul", "한국어\t한", false, {"한국어", "한"}},
      {"combining accents take no cell",
       "Zoe\u0308\u0301\te\u0301",
       false,
       {"Zoe\u0308\u0301   ", "e\u0301 "}},
      {"a ZWJ sequence, each emoji two cells",
       "👨‍👩‍👧\tx",
       false,
       {"👨‍👩‍👧", "x "}},
      // é is ambiguous (two cells or one), ë is not.
      {"accented Latin, wide", "Zoë café\t", false, {"Zoë ca", "  ", "fé   ", "  "}},
      {"accented Latin, narrow", "Zoë café\t", true, {"Zoë ca", "  ", "fé    ", "  "}},
      {"a wide character with one cell left wraps",
       "abcde😀\t",
       false,
       {"abcde ", "  ", "😀    ", "  "}},
      {"malformed bytes in a wrapped cell, one cell each",
       "ab\xE3\x81\xFF\xFE\xED\xA0\x80\t",
       false,
       {"ab\xE3\x81\xFF\xFE", "  ", "\xED\xA0\x80   ", "  "}},
      {"a byte order mark at the start of the data", "\xEF\xBB\xBFok\t", false, {"ok    ", "  "}},
      {"narrow frames", "│x\t", true, {"│x    ", "  "}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.write("h.txt", "T 30 t N\n");
    dir.write("f.txt", "A C 6 1\nB C 2 2\n");
    dir.write("d.txt", c.data + "\n");
    RunOptions options;
    options.working_directory = dir.path();
    options.env = {{"KAV_CODEPAGE", "65001"}, {"KAV_AMBIGUOUS_WIDTH", c.narrow ? "1" : "2"}};
    const RunResult r = e2e::run_program(KAVRILE7_PATH, {"h.txt", "f.txt", "d.txt", "N"}, options);
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.stdout_bytes, listing(c.narrow, {c.row}));
  }
}

// A delimiter of two bytes under UTF-8 (§ C2 A7, é C3 A9) separates the fields of ruled
// pages as one whole character: a character with the same first byte (¢ C2 A2, ç C3 A7,
// ã C3 A3) is data, and so is that first byte alone before the delimiter.
TEST(Utf8ListingTest, TwoByteDelimitersInRuledPages) {
  const struct {
    const char* what;
    std::string code;  // the heading line's delimiter code
    std::string data;  // one line, two fields
    std::vector<std::string> row;
  } cases[] = {
      {"section sign", "§", "x¢y§z", {"x¢y   ", "z "}},
      {"section sign after its first byte alone", "§", "a\xC2§¢", {"a\xC2    ", "¢ "}},
      {"e acute", "é", "çaéã", {"ça    ", "ã "}},
      {"e acute among characters of its first byte", "é", "ãçéçã", {"ãç    ", "çã"}},
  };
  for (const auto& c : cases) {
    for (const std::string mode : {"P", "N"}) {
      SCOPED_TRACE(testing::Message() << c.what << ", mode " << mode);
      TempDir dir;
      dir.write("h.txt", "T 30 " + c.code + " N\n");
      dir.write("f.txt", "A C 6 1\nB C 2 2\n");
      dir.write("d.txt", c.data + "\n");
      RunOptions options;
      options.working_directory = dir.path();
      options.env = {{"KAV_CODEPAGE", "65001"}};
      const RunResult r =
          e2e::run_program(KAVRILE7_PATH, {"h.txt", "f.txt", "d.txt", mode}, options);
      EXPECT_EQ(r.exit_status, 0);
      EXPECT_EQ(r.stdout_bytes, listing(false, {c.row}) + (mode == "P" ? "\x0C" : ""));
    }
  }
}

}  // namespace
