// SPDX-License-Identifier: MIT
// Lines and records too long to hold: the data pass writes them in the long form as it
// reads them, and the output passes read them back column by column. Whatever the limits,
// the listing is the same bytes as when every line is held whole.

#include "formatter/long_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formatter/data_pass.h"
#include "formatter/plain_lines.h"
#include "formatter/ruled_pages.h"
#include "formatter/test_layout.h"
#include "text/test_bytes.h"

namespace kavrile7 {
namespace {

struct Setting {
  const char* what;
  int code_page;
  bool narrow = false;
  bool clusters = false;
};

const Setting kSettings[] = {
    {"932", 932},
    {"950", 950},
    {"1252", 1252},
    {"65001", 65001},
    {"65001 narrow", 65001, true},
    {"65001 by clusters", 65001, false, true},
    {"65001 narrow by clusters", 65001, true, true},
};

// Fields of bytes that try every path of the cut: ASCII, double-byte characters whose
// trail byte is a delimiter or quote elsewhere, lone lead bytes, half-width kana, UTF-8 of
// one to four bytes, combining marks and ZWJ (no cells), clusters of several characters
// (a family, a flag, a skin tone, a keycap, VS16, an Indic conjunct, conjoining jamo, a
// kana with its sound mark), broken sequences, data byte 0B, the quote, CR.
std::string draw_field(text::TestBytes& random, bool combining_run) {
  static const char* const kPieces[] = {
      "a",        "Z",        " ",            "0",        "\x0B",     "\"",       "\r",
      "\x88\x9F", "\x83\x5C", "\x95\x7C",     "\x81",     "\xB1",     "\xDF",     "\xC3\xA9",
      "\xE3\x81\x82", "\xE6\xBC\xA2", "\xCC\x81", "\xE2\x80\x8D", "\xF0\x9F\x8D\xA3",
      "\xE2\x94\x80", "\xEF\xBD\xB1", "\xF0\xA0\xAE\xB7", "\xE3\x81", "\xED\xA0\x80", "\xFF",
      "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7",
      "\xF0\x9F\x87\xAF\xF0\x9F\x87\xB5", "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD",
      "\x31\xEF\xB8\x8F\xE2\x83\xA3", "\xE2\x98\xBA\xEF\xB8\x8F",
      "\xE0\xA4\x95\xE0\xA5\x8D\xE0\xA4\xB7", "\xE1\x84\x92\xE1\x86\x9E\xE1\x86\xAB",
      "\xEF\xBD\xB6\xEF\xBE\x9E",
  };
  std::string field;
  const std::size_t count = random.below(40);
  for (std::size_t i = 0; i < count; ++i) field += kPieces[random.below(std::size(kPieces))];
  // A character followed by more marks than a window holds: one sub-line longer than it;
  // now and then more than a cluster holds.
  if (combining_run) {
    field += "e";
    const int marks = random.below(3) == 0 ? 300 : 30;
    for (int i = 0; i < marks; ++i) field += "\xCC\x81";
    field += "xy";
  }
  return field;
}

// A field as a CSV file holds it: now and then quoted, with line ends (LF, CR LF) and
// delimiters in its text, its quotes doubled.
std::string draw_csv_field(text::TestBytes& random, const std::string& delimiter,
                           bool combining_run) {
  std::string text = draw_field(random, combining_run);
  if (random.below(2) == 0) {
    // Unquoted: a quote may stand anywhere but first.
    if (!text.empty() && text[0] == '"') text.insert(0, "a");
    return text;
  }
  static const char* const kInside[] = {"\n", "\r\n", "\n\n", ""};
  for (std::size_t i = random.below(4); i > 0; --i) {
    const std::string piece = random.below(3) == 0 ? delimiter : kInside[random.below(4)];
    text.insert(random.below(text.size() + 1), piece);
  }
  std::string quoted = "\"";
  for (const char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

struct Case {
  HeadingSpec heading;
  ColumnLayout layout;
  std::string data;
};

Case draw_case(text::TestBytes& random, const text::CodePage& code_page) {
  Case c;
  c.heading.title = "T";
  c.heading.lines_per_page = 3 + static_cast<int>(random.below(30));
  c.heading.date_kind = 'N';
  switch (random.below(4)) {
    case 0:
      c.heading.delimiter = ',';
      c.heading.quote_mode = true;
      break;
    case 1:
      if (code_page.unicode) {
        c.heading.delimiter = 0xE3;
        c.heading.delimiter_sequence = "\xE3\x80\x81";  // 、
        break;
      }
      [[fallthrough]];
    default:
      c.heading.delimiter = '\t';
  }
  if (random.below(5) == 0) c.heading.record_limit = static_cast<std::int32_t>(random.below(6));
  // A CSV reading now and then, quote mode or not.
  const std::size_t csv = random.below(6);
  if (csv < 2) {
    c.heading.csv = csv == 0 ? text::CsvMode::Rfc4180 : text::CsvMode::Rfc4180Header;
    c.heading.quote_mode = false;
  }

  // Items printed or not, in an order of their own.
  const int items = 1 + static_cast<int>(random.below(6));
  std::vector<int> order;
  int printed = 0;
  for (int k = 0; k < items; ++k) order.push_back(k == 0 || random.below(4) != 0 ? ++printed : 0);
  std::vector<int> places;
  for (int o : order) {
    if (o != 0) places.push_back(o);
  }
  for (std::size_t i = places.size(); i > 1; --i) std::swap(places[i - 1], places[random.below(i)]);
  std::vector<TestItem> test_items;
  for (int o : order) {
    const int width = 2 + 2 * static_cast<int>(random.below(5));
    if (o == 0) {
      test_items.push_back({0, width});
    } else {
      test_items.push_back({places.front(), width});
      places.erase(places.begin());
    }
  }
  c.layout = make_layout(test_items);

  const std::string delimiter = c.heading.delimiter_sequence.empty()
                                    ? std::string(1, static_cast<char>(c.heading.delimiter))
                                    : c.heading.delimiter_sequence;
  const std::size_t lines = random.below(8);
  for (std::size_t l = 0; l < lines; ++l) {
    const std::size_t fields = random.below(static_cast<std::size_t>(items) + 2);
    for (std::size_t f = 0; f < fields; ++f) {
      if (f > 0) c.data += delimiter;
      const bool combining_run = random.below(12) == 0;
      c.data += c.heading.csv != text::CsvMode::Off ? draw_csv_field(random, delimiter, combining_run)
                                                    : draw_field(random, combining_run);
    }
    if (l + 1 < lines || random.below(2) == 0) c.data += "\n";
  }
  return c;
}

struct Outputs {
  std::string pages;  // mode P
  std::string plain;  // mode V
};

// The data pass and both output passes, through buffers of buffer bytes.
Outputs run_listing(const Case& c, const text::CodePage& code_page, const PassLimits& limits,
                    std::size_t buffer) {
  Outputs result;
  const FrameLines frames{"+--+", "|H|", "+==+", "+##+", "+__+", "|"};
  const std::string date_text;
  for (const RecordForm form : {RecordForm::Terminated, RecordForm::Delimited}) {
    platform::StringSource data_source(c.data);
    platform::ByteReader data(data_source, platform::FileMode::Text, buffer);
    platform::StringSink work_sink;
    platform::ByteWriter work_writer(work_sink, platform::FileMode::Binary, buffer);
    bool long_records = false;
    const auto count = run_data_pass(data, c.heading, c.layout, code_page, work_writer, form,
                                     DataPassLoop::Fastest, limits, &long_records);
    if (!count.ok()) {
      // A quote left open (CSV): the same failure whatever the limits.
      result.pages = result.plain = count.failure().message;
      return result;
    }

    platform::StringSource work_source(work_sink.bytes(), buffer);
    platform::ByteReader work(work_source, platform::FileMode::Binary, buffer);
    platform::StringSink out_sink;
    platform::ByteWriter out(out_sink, platform::FileMode::Text, buffer);
    if (form == RecordForm::Terminated) {
      const PageSetup setup{true,   c.heading, date_text, c.layout,
                            frames, code_page, long_records};
      EXPECT_TRUE(write_ruled_pages(setup, count.value(), work, out, limits));
    } else {
      EXPECT_TRUE(copy_plain_lines(c.heading, c.layout, work, out, long_records, limits));
    }
    EXPECT_TRUE(out.flush());
    (form == RecordForm::Terminated ? result.pages : result.plain) = out_sink.bytes();
  }
  return result;
}

TEST(LongRecordTest, EveryLimitGivesTheListingOfLinesHeldWhole) {
  const struct {
    PassLimits limits;
    std::size_t buffer;
  } limits[] = {
      {{1, 1, 8}, 3},    // every line long, every record read back
      {{3, 5, 9}, 7},    // spills between pieces of a few bytes
      {{16, 40, 13}, 5},  // some lines long, some records held
      {{1, 1 << 20, 8}, 64},  // long records held in memory
      {{1 << 20, 1, 8}, 11},  // short records read back in column order
  };
  text::TestBytes random(2026);
  for (const Setting& setting : kSettings) {
    const text::CodePage& code_page =
        text::code_page_by_number(setting.code_page, setting.narrow, setting.clusters);
    for (int n = 0; n < 300; ++n) {
      const Case c = draw_case(random, code_page);
      const Outputs whole = run_listing(c, code_page, PassLimits{}, platform::kStreamBufferSize);
      for (const auto& l : limits) {
        SCOPED_TRACE(testing::Message()
                     << setting.what << ", case " << n << ", limits " << l.limits.long_line << "/"
                     << l.limits.record << "/" << l.limits.window << ", buffer " << l.buffer);
        const Outputs cut = run_listing(c, code_page, l.limits, l.buffer);
        ASSERT_EQ(cut.pages, whole.pages);
        ASSERT_EQ(cut.plain, whole.plain);
      }
    }
  }
}

// Under UTF-8 a sub-line is handed out once the character after it lies whole in the
// window: a character of no cells right after a full sub-line belongs on it, also when the
// window's end cuts it. U+E0101 takes four bytes, the most a character takes, so the
// margin must be four: here the full sub-line ends three bytes before the window's end.
TEST(LongRecordTest, CharacterOfNoCellsCutByTheWindowStaysOnItsSubLine) {
  const std::string selector = "\xF3\xA0\x84\x81";  // U+E0101, a variation selector
  const std::string a = "\xE3\x81\x82";             // あ, 2 cells
  const std::string rest(40, 'z');
  const struct {
    const char* what;
    text::CsvMode csv;
    std::string data;
    std::string row;  // the full row, the selector on it
  } cases[] = {
      // A window of 8 bytes: ab + あ fill the 4 cells in 5 bytes.
      {"first window", text::CsvMode::Off, "ab" + a + selector + rest + "\n",
       "|ab" + a + selector + "|"},
      // A CSV reading's window of 16 bytes: two full rows, then the third ends at byte 13.
      {"third row of a CSV reading's window", text::CsvMode::Rfc4180,
       "\"abcdefghab" + a + selector + rest + "\"\r\n", "|ab" + a + selector + "|"},
  };
  const text::CodePage& code_page = text::code_page_by_number(65001);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Case listing;
    listing.heading.title = "T";
    listing.heading.lines_per_page = 30;
    listing.heading.date_kind = 'N';
    listing.heading.delimiter = ',';
    listing.heading.csv = c.csv;
    listing.layout = make_layout({{1, 4}});
    listing.data = c.data;
    const Outputs whole =
        run_listing(listing, code_page, PassLimits{}, platform::kStreamBufferSize);
    EXPECT_NE(whole.pages.find(c.row + "\r\n"), std::string::npos) << whole.pages;
    // Every line long, and every record read back a window of 8 bytes at a time.
    const Outputs cut = run_listing(listing, code_page, PassLimits{1, 1, 8}, 3);
    EXPECT_EQ(cut.pages, whole.pages);
  }
}

// The long form itself: the mark, then the output fields in the line's order, each with
// its terminator, data bytes 0B escaped in either form.
TEST(LongRecordTest, DataPassWritesTheLongForm) {
  HeadingSpec heading;
  heading.title = "T";
  heading.lines_per_page = 30;
  heading.delimiter = '\t';
  // Field 1 prints in column 2, field 2 in column 1, field 3 not at all.
  const ColumnLayout layout = make_layout({{2}, {1}, {0}});
  const struct {
    const char* what;
    std::string data;
    RecordForm form;
    std::string work;
  } cases[] = {
      {"terminated", "abcdef\tg\x0Bh\tzz\nab\tc\n", RecordForm::Terminated,
       "\nabcdef\x0Bg\x1Ah\x0B\n" "c\x0B" "ab\x0B\n"},
      {"delimited", "abcdef\tg\x0Bh\tzz\nab\tc\n", RecordForm::Delimited,
       "\x1A" "abcdef\x0Bg\x1Ah\x0B\n" "c\tab\r\n"},
      {"line that ends in its first field", "abcdefgh\n", RecordForm::Terminated,
       "\nabcdefgh\x0B\n"},
  };
  PassLimits limits;
  limits.long_line = 4;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    platform::StringSource source(c.data);
    platform::ByteReader data(source, platform::FileMode::Text);
    platform::StringSink sink;
    platform::ByteWriter work(sink, platform::FileMode::Binary);
    bool long_records = false;
    const auto count = run_data_pass(data, heading, layout, text::code_page_by_number(932), work,
                                     c.form, DataPassLoop::Fastest, limits, &long_records);
    ASSERT_TRUE(count.ok());
    EXPECT_EQ(count.value(), c.data == "abcdefgh\n" ? 1 : 2);
    EXPECT_TRUE(long_records);
    EXPECT_EQ(sink.bytes(), c.work);
  }
}

// A line over the record limit is never written, not even the part that a long line
// would have written before its end.
TEST(LongRecordTest, LineOverTheRecordLimitLeavesNothing) {
  HeadingSpec heading;
  heading.title = "T";
  heading.lines_per_page = 30;
  heading.delimiter = '\t';
  heading.record_limit = 1;
  const ColumnLayout layout = make_layout({{1}});
  PassLimits limits;
  limits.long_line = 2;
  platform::StringSource source("ab\n" + std::string(100, 'x') + "\n");
  platform::ByteReader data(source, platform::FileMode::Text);
  platform::StringSink sink;
  platform::ByteWriter work(sink, platform::FileMode::Binary);
  const auto count = run_data_pass(data, heading, layout, text::code_page_by_number(932), work,
                                   RecordForm::Terminated, DataPassLoop::Fastest, limits);
  ASSERT_TRUE(count.ok());
  EXPECT_EQ(count.value(), 1);
  EXPECT_EQ(sink.bytes(), "ab\x0B\n");
}

// Without the data pass's word, an empty record is a record of empty cells, as ever.
TEST(LongRecordTest, EmptyRecordIsAMarkOnlyAfterLongLines) {
  HeadingSpec heading;
  heading.title = "T";
  heading.lines_per_page = 30;
  heading.date_kind = 'N';
  const ColumnLayout layout = make_layout({{2, 2}, {1, 2}});
  const FrameLines frames{"+--+", "|H|", "+==+", "+##+", "+__+", "|"};
  const std::string date_text;
  const std::string work = "\nab\x0B" "c\x0B\n";
  for (const bool long_records : {false, true}) {
    SCOPED_TRACE(long_records);
    platform::StringSource source(work);
    platform::ByteReader reader(source, platform::FileMode::Binary);
    platform::StringSink sink;
    platform::ByteWriter out(sink, platform::FileMode::Binary);
    const PageSetup setup{false,  heading, date_text, layout,
                          frames, text::code_page_by_number(932), long_records};
    ASSERT_TRUE(write_ruled_pages(setup, long_records ? 1 : 2, reader, out));
    ASSERT_TRUE(out.flush());
    // The long form puts "ab" (field 1) in column 2 and "c" in column 1.
    const std::string row = long_records ? "|c |ab|\n" : "|ab|c |\n";
    EXPECT_NE(sink.bytes().find(row), std::string::npos) << sink.bytes();
    EXPECT_NE(sink.bytes().find(long_records ? "1)" : "2)"), std::string::npos);
  }
}

// A work file that cannot be read where a long record lies fails the pass.
TEST(LongRecordTest, UnreadableWorkFileFails) {
  HeadingSpec heading;
  heading.title = "T";
  heading.lines_per_page = 30;
  heading.delimiter = '\t';
  const ColumnLayout layout = make_layout({{1}});
  const std::string work = "\x1A" + std::string(100, 'x') + "\x0B\n";
  platform::StringSource source(work, static_cast<std::size_t>(-1), work.size() - 2);
  platform::ByteReader reader(source, platform::FileMode::Binary);
  platform::StringSink sink;
  platform::ByteWriter out(sink, platform::FileMode::Binary);
  EXPECT_FALSE(copy_plain_lines(heading, layout, reader, out, true));
}

}  // namespace
}  // namespace kavrile7
