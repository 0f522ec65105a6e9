// SPDX-License-Identifier: MIT
// The data pass under a CSV reading: records of quoted fields, in both record forms, with
// every loop; the fast loop held to the byte classifier's on random bytes.

#include <gtest/gtest.h>

#include <string>

#include "formatter/data_pass.h"
#include "formatter/data_pass_test_support.h"
#include "formatter/messages.h"
#include "formatter/test_layout.h"
#include "text/test_bytes.h"

namespace kavrile7 {
namespace {

using namespace std::string_literals;
using test::expect_every_loop_writes;
using test::PassResult;
using test::run_pass;

constexpr auto kCsv = text::CsvMode::Rfc4180;
constexpr auto kHeader = text::CsvMode::Rfc4180Header;

HeadingSpec csv_heading(unsigned char delimiter, text::CsvMode csv = kCsv,
                        std::optional<std::int32_t> limit = std::nullopt) {
  return test::heading(delimiter, false, limit, csv);
}

// What a spreadsheet writes and what a hand may write, in the terminated form (the ruled
// pages' work file: a line end or 0B of a text escaped as 1A J, 1A K) and the delimited
// form (the lines of plain output, CSV again).
TEST(CsvPassTest, FieldsAsRfc4180ReadsThem) {
  const ColumnLayout one = make_layout({{1}, {0}});
  const ColumnLayout two = make_layout({{1}, {2}});
  const ColumnLayout three = make_layout({{1}, {2}, {3}});
  const ColumnLayout reversed = make_layout({{2}, {1}, {0}});
  const struct {
    const char* what;
    std::string data;
    HeadingSpec h;
    const ColumnLayout& layout;
    std::string terminated;
    std::string delimited;
    std::int64_t records;
  } cases[] = {
      {"a comma inside quotes", "\"a,b\",c\n", csv_heading(','), two, "a,b\x0B" "c\x0B\n",
       "\"a,b\",c\r\n", 1},
      {"doubled quotes", "\"Say \"\"hi\"\"\",x\n", csv_heading(','), two,
       "Say \"hi\"\x0Bx\x0B\n", "\"Say \"\"hi\"\"\",x\r\n", 1},
      {"a line end inside quotes, CR LF too", "\"a\r\nb\nc\",d\r\ne,f\n", csv_heading(','), two,
       "a\x1AJb\x1AJ" "c\x0B" "d\x0B\ne\x0B" "f\x0B\n", "\"a\r\nb\r\nc\",d\r\ne,f\r\n", 2},
      {"empty quoted fields", "\"\",\"\"\n", csv_heading(','), two, "\x0B\x0B\n", ",\r\n", 1},
      {"a line of only two quotes is a record", "\"\"\n\nx\n", csv_heading(','), two,
       "\x0B\nx\x0B\n", ",\r\nx,\r\n", 2},
      {"a quote inside an unquoted field is text", "a\"b,c\n", csv_heading(','), two,
       "a\"b\x0B" "c\x0B\n", "\"a\"\"b\",c\r\n", 1},
      {"text after a closing quote belongs to the field", "\"ab\"cd\"e,f\n", csv_heading(','),
       two, "abcd\"e\x0B" "f\x0B\n", "\"abcd\"\"e\",f\r\n", 1},
      {"a closing quote right before the end", "a,\"b\"", csv_heading(','), two,
       "a\x0B" "b\x0B\n", "a,b\r\n", 1},
      {"a CR alone is text, and quoted in plain output", "\"a\rb\",c\rd\n", csv_heading(','),
       two, "a\rb\x0B" "c\rd\x0B\n", "\"a\rb\",\"c\rd\"\r\n", 1},
      {"0B inside quotes", "\"a\x0B" "b\"\n", csv_heading(','), two, "a\x1AK" "b\x0B\n",
       "a\x0B" "b,\r\n", 1},
      {"the delimiter of the heading: tab", "\"a\tb\"\tc,d\n", csv_heading('\t'), two,
       "a\tb\x0B" "c,d\x0B\n", "\"a\tb\"\tc,d\r\n", 1},
      {"a trail byte delimiter inside a character", "\x83\x7C|\"|\"\n", csv_heading('|'), two,
       "\x83\x7C\x0B|\x0B\n", "\"\x83\x7C\"|\"|\"\r\n", 1},
      {"a quote after a lone lead byte is text", "\x81\"x\"\n", csv_heading(','), two,
       "\x81\"x\"\x0B\n", "\"\x81\"\"x\"\"\",\r\n", 1},
      {"columns in output order", "\"1\n2\",b,c\n", csv_heading(','), reversed,
       "b\x0B" "1\x1AJ" "2\x0B\n", "b,\"1\r\n2\"\r\n", 1},
      {"a short record", "\"x,y\"\n", csv_heading(','), three, "x,y\x0B\n", "\"x,y\",\r\n", 1},
      // An empty line would be no record: a single column's empty text is written "".
      {"a single empty column", "\"\"\n,x\ny\n", csv_heading(','), one, "\x0B\n\x0B\ny\x0B\n",
       "\"\"\r\n\"\"\r\ny\r\n", 3},
      {"the record limit counts records", "\"a\nb\"\nc\nd\n", csv_heading(',', kCsv, 2), two,
       "a\x1AJ" "b\x0B\nc\x0B\n", "\"a\r\nb\",\r\nc,\r\n", 2},
      {"the header row is skipped, and not counted; the empty line before it is",
       "\n\"Name\",\"Note\"\r\n\"a\",\"b\nc\"\r\nd,e\r\nf,g\r\n", csv_heading(',', kHeader, 3),
       two, "a\x0B" "b\x1AJ" "c\x0B\nd\x0B" "e\x0B\n", "a,\"b\r\nc\"\r\nd,e\r\n", 2},
      // Both readings count the same records: the empty one takes the limit of 1 here.
      {"an empty record before the header row counts",
       "\r\nname\r\nr1", csv_heading(',', kHeader, 1), two, "", "", 0},
      {"an empty record before the first record counts", "\r\nname\r\nr1",
       csv_heading(',', kCsv, 1), two, "", "", 0},
      {"a header row alone", "h1,h2\n", csv_heading(',', kHeader), two, "", "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    expect_every_loop_writes(c.data, c.h, c.layout, RecordForm::Terminated, c.terminated,
                             c.records);
    expect_every_loop_writes(c.data, c.h, c.layout, RecordForm::Delimited, c.delimited,
                             c.records);
  }
}

// Under UTF-8 a delimiter of several bytes is text inside quotes too.
TEST(CsvPassTest, DelimiterOfSeveralBytes) {
  HeadingSpec h = csv_heading(0xE3);
  h.delimiter_sequence = "\xE3\x80\x81";  // 、
  const ColumnLayout two = make_layout({{1}, {2}});
  const std::string data = "\"a\xE3\x80\x81" "b\"\xE3\x80\x81\"c\"\"\"\xE3\x80\x81x\n";
  expect_every_loop_writes(data, h, two, RecordForm::Terminated,
                           "a\xE3\x80\x81" "b\x0B" "c\"\x0B\n", 1, 65001);
  expect_every_loop_writes(data, h, two, RecordForm::Delimited,
                           "\"a\xE3\x80\x81" "b\"\xE3\x80\x81\"c\"\"\"\r\n", 1, 65001);
}

// A quote left open at the end of the data fails the pass, naming the line where its field
// began; a 1A ends the input inside quotes too.
TEST(CsvPassTest, QuoteLeftOpenFails) {
  const ColumnLayout two = make_layout({{1}, {2}});
  const struct {
    const char* what;
    std::string data;
    int line;
  } cases[] = {
      {"on the first line", "\"abc", 1},
      {"a line end inside", "a,b\nc,\"d\ne\nf", 2},
      {"a quote right before the end", "a,b\nc\n\nd,\"", 4},
      {"a byte 1A inside quotes", "a\n\"b\x1A\"\n", 2},
      {"an escaped quote is no closing one", "\"a\"\"", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (DataPassLoop loop : {DataPassLoop::Fastest, DataPassLoop::Classifier}) {
      for (const RecordForm form : {RecordForm::Terminated, RecordForm::Delimited}) {
        const PassResult r =
            run_pass(c.data, csv_heading(','), two, 3, loop, 932, form, PassLimits{2, 8, 8});
        EXPECT_EQ(r.records, -1);
        EXPECT_EQ(r.message, open_quote(c.line).message);
      }
    }
  }
  // Past the record limit nothing is read, an open quote included.
  EXPECT_EQ(run_pass("a\nb\n\"c", csv_heading(',', kCsv, 2), two).records, 2);
}

// The block loop must give exactly the records of the byte classifier, for any bytes:
// random data rich in quotes, delimiters, line ends, CR, 0B and lead and trail bytes,
// under every code page, in pieces of every size. (Which lines go long depends on what
// each loop holds of a line: long_record_test holds the listings equal there.)
TEST(CsvPassTest, FastLoopMatchesTheClassifier) {
  const ColumnLayout layout = make_layout({{2}, {0}, {1}, {3}});
  const unsigned char alphabet[] = {'a', 'b', ' ', '"', '"', '"', '\n', '\r', ',', '\t', '|',
                                    0x0B, 0x81, 0x82, 0xA0, 0x7C, 0x40, 0xB1, 0xE3, 0x80,
                                    0xFD, 0x5C, 0x93, 0x63, 'x', 'y', 'z', '"', ','};
  text::TestBytes random(4180);
  for (int code_page : {932, 936, 949, 950, 1252, 65001}) {
    for (int delimiter : {0x2C, 0x09, 0x7C, 0xB1}) {
      for (int round = 0; round < 60; ++round) {
        const std::string data = random.draw(alphabet, 300);
        const RecordForm form = round % 2 == 0 ? RecordForm::Terminated : RecordForm::Delimited;
        const text::CsvMode csv = round % 3 == 0 ? kHeader : kCsv;
        const HeadingSpec h = csv_heading(static_cast<unsigned char>(delimiter), csv,
                                          round % 5 == 0 ? std::optional<std::int32_t>(3)
                                                         : std::nullopt);
        SCOPED_TRACE(testing::Message() << "code page " << code_page << " delimiter "
                                        << delimiter << " round " << round);
        const PassResult reference =
            run_pass(data, h, layout, 5, DataPassLoop::Classifier, code_page, form);
        for (std::size_t buffer : {std::size_t{1}, std::size_t{17}, platform::kStreamBufferSize}) {
          const PassResult fast =
              run_pass(data, h, layout, buffer, DataPassLoop::Fastest, code_page, form);
          ASSERT_EQ(fast.work, reference.work) << "buffer " << buffer;
          ASSERT_EQ(fast.records, reference.records);
          ASSERT_EQ(fast.message, reference.message);
        }
      }
    }
  }
}

}  // namespace
}  // namespace kavrile7
