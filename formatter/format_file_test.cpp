// SPDX-License-Identifier: MIT
#include "formatter/format_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formatter/messages.h"
#include "platform/byte_io.h"

namespace kavrile7 {
namespace {

// Every test that builds a layout or loads a file uses this code page 932 object; the fitting
// tests look up other code pages by number themselves.
const text::CodePage& cp932() { return text::code_page_by_number(932); }

// Code page 932 names.
const std::string kNumber = "\x8C\xDA\x8B\x71\x94\xD4\x8D\x86";  // 顧客番号
const std::string kName = "\x8C\xDA\x8B\x71\x96\xBC";            // 顧客名
const std::string kNote = "\x94\xF5\x8D\x6C";                    // 備考

// The bytes pass through a ByteReader in text mode, as in load_format_file, so the reader settles
// CR LF and the 1A byte before read_item_specs sees a piece; the tests below depend on that.
platform::Outcome<std::vector<ItemSpec>> read_items(const std::string& file) {
  platform::StringSource source(file, 5);
  platform::ByteReader reader(source, platform::FileMode::Text, 16);
  return read_item_specs(reader);
}

// Reads and builds as the loader does, from the bytes of a format file.
platform::Outcome<ColumnLayout> layout_of(const std::string& file) {
  // A content error from reading is returned before build_column_layout runs, the same order
  // load_format_file keeps, so a bad third line wins over a total width of 1000.
  auto items = read_items(file);
  if (!items.ok()) return items.failure();
  return build_column_layout(items.value(), cp932());
}

// Every item, the last included, gets its LF; an empty vector gives an empty file, which reads as
// zero items.
std::string lines(const std::vector<std::string>& items) {
  std::string file;
  for (const auto& item : items) file += item + "\n";
  return file;
}

// token_value takes the leading digits of a token, so 12ab gives 12 and 1x gives 1, and +5 gives
// 5, made even to 6. Only the flag exactly "C" marks an output item, yet the order of a suppressed
// item is still checked and kept. For the huge width, even_width caps the even result at
// kMaxEvenWidth.
TEST(FormatFileTest, ParsesItemLines) {
  const struct {
    const char* what;
    std::string line;
    std::string name;
    bool is_output;
    std::int32_t width;
    std::int32_t order;
  } cases[] = {
      {"usage example", kNumber + "\tC\t10\t2\n", kNumber, true, 10, 2},
      {"suppressed with X", kNote + "\tE\t20\tX\n", kNote, false, 20, 0},
      {"odd width made even", "A\tC\t3\t1\n", "A", true, 4, 1},
      {"width 1 becomes 2", "A\tC\t1\t1\n", "A", true, 2, 1},
      {"suppressed width stays odd", "A\tE\t3\tX\n", "A", false, 3, 0},
      {"lower-case c is suppressed", "A\tc\t10\t1\n", "A", false, 10, 1},
      {"CC is suppressed", "A\tCC\t10\tX\n", "A", false, 10, 0},
      {"spaces separate", "  A  C 10 100", "A", true, 10, 100},
      {"fifth field ignored", "A\tC\t10\t1\tremark\n", "A", true, 10, 1},
      {"12ab and 1x", "A\tC\t12ab\t1x\n", "A", true, 12, 1},
      {"+5 width", "A\tC\t+5\t1\n", "A", true, 6, 1},
      {"huge odd width stays even", "A\tC\t99999999999\t1\n", "A", true, 2147483646, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto item = parse_item_line(c.line);
    ASSERT_TRUE(item.has_value());
    EXPECT_EQ(item->name, c.name);
    EXPECT_EQ(item->is_output, c.is_output);
    EXPECT_EQ(item->width, c.width);
    EXPECT_EQ(item->output_order, c.order);
  }
}

// Suppressed items pass the same checks as output items: a width of at least 1 and an order of "X"
// or 1 to 100. Only exactly "X" counts as no order; x and XX go to token_value and fail the range.
TEST(FormatFileTest, RejectsBadItemLines) {
  const struct {
    const char* what;
    std::string line;
  } cases[] = {
      {"empty piece", ""},
      {"only a line feed", "\n"},
      {"blank", " \t \n"},
      {"three fields", "A\tC\t10\n"},
      {"two fields", "A\tC\n"},
      {"width 0", "A\tC\t0\t1\n"},
      {"width -4", "A\tC\t-4\t1\n"},
      {"width ab", "A\tC\tab\t1\n"},
      {"order 0", "A\tC\t10\t0\n"},
      {"order 101", "A\tC\t10\t101\n"},
      {"order lower-case x", "A\tC\t10\tx\n"},
      {"order XX", "A\tC\t10\tXX\n"},
      {"order beyond 32 bits", "A\tC\t10\t99999999999\n"},
      {"suppressed, width 0", "A\tE\t0\tX\n"},
      {"suppressed, no order", "A\tE\t10\n"},
      {"suppressed, order 0", "A\tE\t10\t0\n"},
      {"suppressed, order 101", "A\tE\t10\t101\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(parse_item_line(c.line).has_value());
  }
}

// 78 bytes and LF fill the 79-byte piece exactly, so one item. One byte more and the piece is full
// before the LF, which is then read as a piece of its own with no tokens, a content error. At the
// end of the file a full piece is simply followed by no bytes. CR LF counts as the 78-byte case,
// because text mode drops the CR.
TEST(FormatFileTest, ReadsLinesInPiecesOf79Bytes) {
  // 7 bytes of item and 71 spaces.
  const std::string line78 = "A\tC\t2\t1" + std::string(78 - 7, ' ');
  ASSERT_EQ(line78.size(), 78u);
  const struct {
    const char* what;
    std::string file;
    int items;  // -1: content error
  } cases[] = {
      {"78 bytes before the line end", line78 + "\n", 1},
      {"78 bytes with CR LF", line78 + "\r\n", 1},
      {"79 bytes: the line feed alone is an empty item", line78 + " \n", -1},
      {"79 bytes without line end at the end of the file", line78 + " ", 1},
      // The tab after the first item is the 79th byte and ends the first piece.
      {"a long line gives two items", std::string(72, 'A') + "\tC\t2\t1\tB\tC\t2\t2\n", 2},
      {"empty line in the middle", "A\tC\t2\t1\n\nB\tC\t2\t2\n", -1},
      {"trailing empty line", "A\tC\t2\t1\n\n", -1},
      {"last line without line end", "A\tC\t2\t1\nB\tC\t2\t2", 2},
      {"empty file", "", 0},
      {"1A ends the file", "A\tC\t2\t1\n\x1A\n\nrubbish", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto items = read_items(c.file);
    if (c.items < 0) {
      ASSERT_FALSE(items.ok());
      EXPECT_EQ(items.failure().message, kFormatContentMessage);
      EXPECT_EQ(items.failure().status, platform::ExitStatus::Failure);
    } else {
      ASSERT_TRUE(items.ok());
      EXPECT_EQ(items.value().size(), static_cast<std::size_t>(c.items));
    }
  }
}

// read_item_specs checks the count before reading another piece, so once 100 items are held the
// empty line, which would be a content error, is never read. 100 columns of width 2 give a total
// width of 200.
TEST(FormatFileTest, TakesAtMost100Items) {
  std::vector<std::string> items;
  for (int k = 1; k <= 100; ++k) items.push_back("N\tC\t2\t" + std::to_string(k));
  items.push_back("");  // a malformed 101st line is never read
  items.push_back("garbage");
  const auto layout = layout_of(lines(items));
  ASSERT_TRUE(layout.ok());
  EXPECT_EQ(layout.value().item_count, 100);
  EXPECT_EQ(layout.value().column_count, 100);
  EXPECT_EQ(layout.value().total_width, 200);
}

// Item 0 has order 2, so it lands in column 1; item 1 has order 1 and lands in column 0. Padding:
// the 6-byte name at width 30 takes 24 spaces, the 8-byte one at width 10 takes 2. The suppressed
// width 20 is left out of the total of 40.
TEST(FormatFileTest, BuildsTheUsageExampleLayout) {
  const auto layout =
      layout_of(lines({kNumber + "\tC\t10\t2", kName + "\tC\t30\t1", kNote + "\tE\t20\tX"}));
  ASSERT_TRUE(layout.ok());
  const ColumnLayout& l = layout.value();
  EXPECT_EQ(l.item_count, 3);
  EXPECT_EQ(l.column_count, 2);
  EXPECT_TRUE(l.item_is_output[0]);
  EXPECT_TRUE(l.item_is_output[1]);
  EXPECT_FALSE(l.item_is_output[2]);
  EXPECT_EQ(l.output_item_order[0], 2);
  EXPECT_EQ(l.output_item_order[1], 1);
  EXPECT_EQ(l.column_name[0], kName + std::string(24, ' '));
  EXPECT_EQ(l.column_width[0], 30);
  EXPECT_EQ(l.column_name[1], kNumber + "  ");
  EXPECT_EQ(l.column_width[1], 10);
  EXPECT_EQ(l.total_width, 40);
}

TEST(FormatFileTest, FitsNamesToTheirWidth) {
  // Width 5 is made 6, so the cut falls between characters after 6 bytes.
  EXPECT_EQ(layout_of(lines({kNumber + "\tC\t5\t1"})).value().column_name[0],
            kNumber.substr(0, 6));  // width 6: 顧客番

  const std::string mixed = "A\x8C\xDA\x8B\x71";  // A顧客
  const struct {
    const char* what;
    std::string name;
    std::int32_t width;
    int code_page;
    std::string fitted;
  } cases[] = {
      {"padded", "AB", 6, 932, "AB    "},
      {"exact", "ABCD", 4, 932, "ABCD"},
      {"cut between characters", kNumber, 4, 932, kNumber.substr(0, 4)},
      {"cut after a lead byte, width 2", mixed, 2, 932, "A "},
      {"cut after a lead byte, width 4", mixed, 4, 932, "A\x8C\xDA "},
      {"trail byte that is also a lead byte", "\x8C\x8C\x8C\x8C", 2, 932, "\x8C\x8C"},
      {"half-width katakana are single bytes", "\xB1\xB2\xB3", 2, 932, "\xB1\xB2"},
      {"single-byte code page cuts bytes", mixed, 2, 1252, "A\x8C"},
      // A name that ends in a lone lead byte would pair it with the bar's first byte.
      {"lone lead byte at the width", "A\x82", 2, 932, "A "},
      {"lone lead byte before padding", "A\x82", 4, 932, "A   "},
      {"lone lead byte before a non-trail byte", std::string("\x8B\x00", 2), 4, 932,
       std::string(" \x00  ", 4)},
      // Under code page 950, 86 is a lead byte but not a trail byte: once the lone 8D
      // before it is gone, 86 begins an unfinished character of its own.
      {"lone lead bytes one after the other", "\x94\xD4\x8D\x86", 4, 950, "\x94\xD4  "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(fit_column_name(c.name, c.width, text::code_page_by_number(c.code_page)), c.fitted);
  }
}

// Widths are made even before they are added: 255 and 257 become 256 and 258, a total of 514, over
// kMaxTotalWidth; 255 twice gives 512 and passes. Width 500 twice gives 1000, so the width message
// comes before the order gap.
TEST(FormatFileTest, ChecksTotalWidthThenOutputOrder) {
  const struct {
    const char* what;
    std::vector<std::string> items;
    std::string_view message;  // empty: the layout is built
  } cases[] = {
      {"512 passes", {"A\tC\t255\t1", "B\tC\t255\t2"}, {}},
      {"514 fails", {"A\tC\t255\t1", "B\tC\t257\t2"}, kTotalWidthMessage},
      {"suppressed widths do not count", {"A\tC\t512\t1", "B\tE\t512\tX"}, {}},
      {"huge width fails the total", {"A\tC\t99999999999\t1"}, kTotalWidthMessage},
      {"content error in line 3 before the total",
       {"A\tC\t500\t1", "B\tC\t500\t2", "C\tC\t10"},
       kFormatContentMessage},
      {"total before output order", {"A\tC\t500\t1", "B\tC\t500\t3"}, kTotalWidthMessage},
      {"no item", {}, kOutputOrderMessage},
      {"only suppressed items", {"A\tE\t2\tX", "B\tE\t2\t1"}, kOutputOrderMessage},
      {"2 and 3 without 1", {"A\tC\t2\t2", "B\tC\t2\t3"}, kOutputOrderMessage},
      {"1 and 3 without 2", {"A\tC\t2\t1", "B\tC\t2\t3"}, kOutputOrderMessage},
      {"a suppressed order fills no gap",
       {"A\tC\t2\t1", "B\tE\t2\t2", "C\tC\t2\t3"},
       kOutputOrderMessage},
      {"shared order", {"A\tC\t2\t1", "B\tC\t2\t1"}, kOutputOrderMessage},
      {"output item with X", {"A\tC\t2\t1", "B\tC\t2\tX"}, kOutputOrderMessage},
      {"reversed order", {"A\tC\t2\t3", "B\tC\t2\t2", "C\tC\t2\t1"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto layout = layout_of(lines(c.items));
    if (c.message.empty()) {
      EXPECT_TRUE(layout.ok());
    } else {
      ASSERT_FALSE(layout.ok());
      EXPECT_EQ(layout.failure().message, c.message);
      EXPECT_EQ(layout.failure().status, platform::ExitStatus::Failure);
    }
  }
}

// Output items A (width 3 made 4, order 3), B (width 2, order 1) and C (width 4, order 2) fill
// columns B, C, A, for a total of 10. The orders 1 and 5 of suppressed items take part in no
// check.
TEST(FormatFileTest, EveryColumnHoldsOneOutputItem) {
  const auto layout = layout_of(
      lines({"S\tE\t4\t1", "A\tC\t3\t3", "B\tC\t2\t1", "T\tE\t6\tX", "C\tC\t4\t2", "U\tE\t8\t5"}));
  ASSERT_TRUE(layout.ok());
  const ColumnLayout& l = layout.value();
  ASSERT_EQ(l.column_count, 3);
  EXPECT_EQ(l.column_name[0], "B ");
  EXPECT_EQ(l.column_name[1], "C   ");
  EXPECT_EQ(l.column_name[2], "A   ");
  EXPECT_EQ(l.total_width, 10);

  // column_of_field counts the output items before field k, then maps that count through
  // output_item_order: field 1 has none before it, order 3, column 2; field 2 has one, order 1,
  // column 0; field 4 has two, order 2, column 1. Field 6 is past the six items, so it is not an
  // output item.
  const int expected_columns[] = {-1, 2, 0, -1, 1, -1, -1};
  for (int k = 0; k < 7; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(column_of_field(l, k), expected_columns[k]);
  }
  EXPECT_EQ(column_of_field(l, -1), -1);
  EXPECT_EQ(column_of_field(l, 100), -1);
}

// A path in a directory that does not exist, a directory, and an empty path all fail as not found,
// with the path followed by kNotFoundSuffix.
TEST(FormatFileTest, UnreadablePathsAreNotFound) {
  for (const std::string path : {"no such dir/format.txt", ".", ""}) {
    SCOPED_TRACE(path);
    const auto layout = load_format_file(path, cp932());
    ASSERT_FALSE(layout.ok());
    EXPECT_EQ(layout.failure().message, path + std::string(kNotFoundSuffix));
    EXPECT_EQ(layout.failure().status, platform::ExitStatus::Failure);
  }
}

}  // namespace
}  // namespace kavrile7
