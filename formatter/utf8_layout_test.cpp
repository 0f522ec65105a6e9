// SPDX-License-Identifier: MIT
// The layout under UTF-8, by display cells: the delimiter of the heading line, column
// names, frame lines and the wrap of column texts, in the wide and the narrow setting.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "formatter/cell_wrap.h"
#include "formatter/format_file.h"
#include "formatter/frame_lines.h"
#include "formatter/heading_file.h"
#include "formatter/ruled_pages.h"
#include "formatter/test_layout.h"
#include "text/cells.h"
#include "text/test_bytes.h"

namespace kavrile7 {
namespace {

const text::CodePage& wide() { return text::code_page_by_number(65001, false); }
const text::CodePage& narrow() { return text::code_page_by_number(65001, true); }

const std::string kA = "\xE3\x81\x82";          // あ, 2 cells
const std::string kYoshi = "\xF0\xA0\xAE\xB7";  // 𠮷, 2 cells
const std::string kAcute = "\xCC\x81";          // U+0301 combining acute, 0 cells
const std::string kE = "\xC3\xA9";              // é, ambiguous
const std::string kKana = "\xEF\xBD\xB1";       // ｱ, 1 cell
const std::string kComma = "\xE3\x80\x81";      // 、

// A text in a heap block of its own size, so that AddressSanitizer sees a read past its
// end; a std::string has room behind its text, where such a read goes unnoticed.
class ExactText {
 public:
  explicit ExactText(const std::string& text)
      : bytes_(std::make_unique<char[]>(text.size())), size_(text.size()) {
    std::memcpy(bytes_.get(), text.data(), size_);
  }
  std::string_view view() const { return {bytes_.get(), size_}; }

 private:
  std::unique_ptr<char[]> bytes_;
  std::size_t size_;
};

TEST(Utf8LayoutTest, DelimiterCodeGivesItsFirstCharacter) {
  const struct {
    const char* what;
    std::string line;
    int code_page;
    unsigned char delimiter;
    std::string sequence;
  } cases[] = {
      {"ideographic comma under UTF-8", "T 30 " + kComma + "x\n", 65001, 0xE3, kComma},
      {"half-width katakana under UTF-8", "T 30 " + kKana + "\n", 65001, 0xEF, kKana},
      {"ASCII under UTF-8", "T 30 ;\n", 65001, ';', ""},
      {"t under UTF-8", "T 30 t\n", 65001, '\t', ""},
      {"a malformed byte under UTF-8 is one byte", "T 30 \xE3x\n", 65001, 0xE3, ""},
      {"a lead byte under code page 932", "T 30 \x82\xA0\n", 932, 0x82, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto h = parse_heading_line(c.line, text::code_page_by_number(c.code_page));
    ASSERT_TRUE(h.ok());
    EXPECT_EQ(h.value().delimiter, c.delimiter);
    EXPECT_EQ(h.value().delimiter_sequence, c.sequence);
  }
}

TEST(Utf8LayoutTest, ColumnNamesFitByCells) {
  const struct {
    const char* what;
    std::string name;
    int width;
    bool narrow;
    std::string fitted;
  } cases[] = {
      {"wide characters padded", kA + kA, 6, false, kA + kA + "  "},
      {"cut between characters", kA + kA + kA, 4, false, kA + kA},
      {"a wide character with one cell left", "x" + kA + kA, 4, false, "x" + kA + " "},
      {"beyond code page 932", kYoshi + "z", 4, false, kYoshi + "z "},
      {"a combining mark stays with its letter", "e" + kAcute + "f", 2, false, "e" + kAcute + "f"},
      {"a combining mark after the last letter that fits", "ab" + kAcute + "c", 2, false,
       "ab" + kAcute},
      {"ambiguous wide", kE + kE, 4, false, kE + kE},
      {"ambiguous narrow", kE + kE, 4, true, kE + kE + "  "},
      {"half-width katakana is one cell", kKana + kKana + kKana, 2, false, kKana + kKana},
      {"a malformed byte is one cell", "\xFF\xFE\xFD", 2, false, "\xFF\xFE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(fit_column_name(c.name, c.width, c.narrow ? narrow() : wide()), c.fitted);
  }
}

std::string times(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST(Utf8LayoutTest, FrameLinesInBothSettings) {
  ColumnLayout layout = make_layout({{1, 4, kA}, {2, 2, "x"}});
  layout.column_name[0] = kA + "  ";
  layout.column_name[1] = "x ";
  const std::string h = "\xE2\x94\x80";  // ─
  const std::string bar = "\xE2\x94\x82";
  const FrameLines w = build_frame_lines(layout, 'B', wide());
  EXPECT_EQ(w.top_rule, "\xE2\x94\x8C" + times(h, 2) + "\xE2\x94\xAC" + h + "\xE2\x94\x90");
  EXPECT_EQ(w.header_row, bar + kA + "  " + bar + "x " + bar);
  EXPECT_EQ(w.vertical_bar, bar);

  // One cell each: a bar after those with an arm to the right, a space after the others.
  const FrameLines n = build_frame_lines(layout, 'B', narrow());
  EXPECT_EQ(n.top_rule,
            "\xE2\x94\x8C" + h + times(h + h, 2) + "\xE2\x94\xAC" + h + h + h + "\xE2\x94\x90 ");
  const std::string heavy = "\xE2\x94\x81";  // ━
  EXPECT_EQ(n.bold_separator, "\xE2\x94\x9D" + heavy + times(heavy + heavy, 2) + "\xE2\x94\xBF" +
                                  heavy + heavy + heavy + "\xE2\x94\xA5 ");
  EXPECT_EQ(n.header_row, bar + " " + kA + "  " + bar + " x " + bar + " ");
  for (const FrameLines* f : {&w, &n}) {
    const text::CodePage& cp = f == &w ? wide() : narrow();
    for (const std::string* line :
         {&f->top_rule, &f->header_row, &f->separator, &f->bold_separator, &f->bottom_rule}) {
      EXPECT_EQ(text::text_cells(cp, *line), 12u) << *line;
    }
  }
}

TEST(Utf8LayoutTest, WrapByCells) {
  const struct {
    const char* what;
    std::string text;
    int width;
    std::vector<std::string> lines;  // each sub-line, padding included but the last's
  } cases[] = {
      {"fits", kA + "b", 4, {kA + "b"}},
      {"a wide character with one cell left starts the next sub-line", "abc" + kA, 4, {"abc ", kA}},
      {"exactly full sub-lines", kA + kA + kA + kA, 4, {kA + kA, kA + kA}},
      // Twelve bytes, fewer than the sixteen that the test of four at once reads.
      {"four three-byte characters end the text",
       "ab" + kA + kA + kA + kA,
       10,
       {"ab" + kA + kA + kA + kA}},
      {"a combining mark stays on a full sub-line", "ab" + kAcute + "c", 2, {"ab" + kAcute, "c"}},
      {"combining marks alone still get their sub-line", kAcute + kAcute, 2, {kAcute + kAcute}},
      {"malformed bytes are one cell each", "\xE3\x81\xFF\xFE", 2, {"\xE3\x81", "\xFF\xFE"}},
      {"beyond the BMP", "a" + kYoshi + kYoshi, 4, {"a" + kYoshi + " ", kYoshi}},
      {"empty", "", 4, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<SubLine> sub_lines;
    const ExactText exact(c.text);
    wrap_by_cells(exact.view(), c.width, wide(), sub_lines);
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (const SubLine& sub : sub_lines) {
      const std::string bytes = c.text.substr(from, sub.end - from);
      EXPECT_EQ(text::text_cells(wide(), bytes), static_cast<std::size_t>(sub.cells)) << bytes;
      const bool last = &sub == &sub_lines.back();
      lines.push_back(
          last ? bytes : bytes + std::string(static_cast<std::size_t>(c.width - sub.cells), ' '));
      from = sub.end;
    }
    EXPECT_EQ(from, c.text.size());
    EXPECT_EQ(lines, c.lines);
  }
}

// The fast wrap takes four three-byte characters at once and runs of characters that are
// clusters of their own; on random texts of whole characters, pieces of clusters (joiners,
// variation selectors, skin tones, regional indicators, conjoining jamo, an Indic
// conjunct, a spacing mark, a prepended mark, a sound mark), broken sequences and the lead
// bytes that it must refuse (E0, ED, F0), at every width and in every setting, it must cut
// exactly where the plain loop cuts, and read nothing past the text's end.
TEST(Utf8LayoutTest, FastWrapCutsWhereThePlainOneCuts) {
  const std::string tokens[] = {
      kA,
      kA,
      kA,
      kA,
      kComma,
      kKana,
      "\xE4\xB8\x80",  // 一
      "\xEA\xB0\x80",  // 가
      "\xE3\x82\x99",  // U+3099, no cells
      "\xE2\x94\x80",  // ─, ambiguous
      "\xED\x9F\xBF",  // U+D7FF, led by ED
      "\xED\xA0\x80",  // a surrogate: three bytes of one cell each
      "\xE0\xA4\x85",  // U+0905, led by E0
      "\xE0\x80\x80",  // overlong
      kYoshi,
      kAcute,
      kE,
      "a",
      "\x0B",
      "\x1A",
      "\x80",
      "\xBF",
      "\xFF",
      "\xE4",
      "\xE4\xB8",
      "\xE2\x80\x8D",                  // ZERO WIDTH JOINER
      "\xEF\xB8\x8F",                  // VS16
      "\xEF\xB8\x8E",                  // VS15
      "\xF0\x9F\x91\xA8",             // 👨
      "\xF0\x9F\x8F\xBD",             // skin tone
      "\xF0\x9F\x87\xAF",             // regional indicator J
      "\xE2\x98\xBA",                  // ☺, pictographic, one cell
      "\xE2\x83\xA3",                  // keycap mark
      "1",
      "\xE1\x84\x92",                  // choseong
      "\xE1\x86\x9E",                  // jungseong
      "\xE1\x86\xAB",                  // jongseong
      "\xE0\xA4\x95\xE0\xA5\x8D",   // क्
      "\xE0\xA4\xB7",                  // ष
      "\xE0\xA4\xBF",                  // ि, a spacing mark
      "\xE3\x80\xAE",                  // a spacing mark of two cells
      "\xD8\x80",                       // a prepended mark
      "\xEF\xBE\x9E",                  // ﾞ
      "\xE2\x83\x90",                  // a combining mark of three bytes
      "\xE2\x83\x90\xE2\x83\x90\xE2\x83\x90\xE2\x83\x90",  // four of them
      "\xE3\x81\x82\xE3\x81\x82\xE3\x81\x82\xE3\x81\x82",  // あああ: a block of four
  };
  text::TestBytes random(17);
  std::vector<SubLine> fast;
  std::vector<SubLine> plain;
  for (int round = 0; round < 20000; ++round) {
    std::string t;
    const std::size_t count = random.below(40);
    for (std::size_t k = 0; k < count; ++k) t += tokens[random.below(std::size(tokens))];
    const int width = 2 + static_cast<int>(random.below(15));
    const text::CodePage& cp = text::code_page_by_number(65001, random.below(2) == 0,
                                                         random.below(2) == 0);
    const ExactText exact(t);
    wrap_by_cells(exact.view(), width, cp, fast);
    wrap_by_cells_plain(exact.view(), width, cp, plain);
    ASSERT_EQ(fast.size(), plain.size()) << "round " << round;
    for (std::size_t k = 0; k < fast.size(); ++k) {
      ASSERT_EQ(fast[k].end, plain[k].end) << "round " << round << ", sub-line " << k;
      ASSERT_EQ(fast[k].cells, plain[k].cells) << "round " << round << ", sub-line " << k;
    }
  }
}

}  // namespace
}  // namespace kavrile7
