// SPDX-License-Identifier: MIT
#include "formatter/data_pass.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "formatter/data_pass_test_support.h"
#include "formatter/test_layout.h"
#include "text/test_bytes.h"

namespace kavrile7 {
namespace {

using namespace std::string_literals;
using test::expect_every_loop_writes;
using test::heading;
using test::PassResult;
using test::run_pass;

// Builds n tab-separated fields named by their index; fields(3) is "f0\tf1\tf2", and fields(0) is
// empty.
std::string fields(int n) {
  std::string line;
  for (int i = 0; i < n; ++i) {
    if (i > 0) line.push_back('\t');
    line.push_back('f');
    line.append(std::to_string(i));
  }
  return line;
}

// Each case runs under every loop and through 3-byte, 7-byte and stream-sized buffers in the
// terminated form. There each field ends in 0B and each record in LF.
TEST(DataPassTest, LinesBecomeRecords) {
  // 顧客番号 C 10 2, 顧客名 C 30 1, 備考 E 20 X
  const ColumnLayout customers = make_layout({{2, 10}, {1, 30}, {0}});
  const ColumnLayout two = make_layout({{1}, {2}});
  const ColumnLayout three = make_layout({{1}, {2}, {3}});
  const ColumnLayout one = make_layout({{1}});
  const ColumnLayout first_suppressed = make_layout({{0}, {1}, {2}});
  const ColumnLayout last_suppressed = make_layout({{1}, {2}, {0}});
  const ColumnLayout reversed = make_layout({{2}, {1}});
  // All hundred items are suppressed but the first (order 1) and the 100th (order 2). With
  // fields(150), f0 and f99 reach the record and f100 to f149 are dropped.
  std::vector<TestItem> hundred(100, TestItem{0});
  hundred[0].output_order = 1;
  hundred[99].output_order = 2;
  const ColumnLayout wide = make_layout(hundred);
  // Five thousand bytes cut by 3- and 7-byte buffers make the field arrive in well over a thousand
  // chunks.
  const std::string long_field(5000, 'z');

  // The layouts are held by reference to the locals above, so the table must not outlive them.
  const struct {
    const char* what;
    std::string data;
    HeadingSpec h;
    const ColumnLayout& layout;
    std::string work;
    std::int64_t records;
  } cases[] = {
      {"the customer example", "1001\t\x8E\x52\x93\x63\t\x83\x81\x83\x82\n", heading('\t'),
       customers,
       "\x8E\x52\x93\x63\x0B"
       "1001\x0B\n",
       1},
      {"empty file", "", heading('\t'), two, "", 0},
      {"CR LF line ends", "a\tb\r\n\r\nc\r\n", heading('\t'), two,
       "a\x0B"
       "b\x0B\nc\x0B\n",
       2},
      {"last line without LF is kept", "a\nb", heading('\t'), one, "a\x0B\nb\x0B\n", 2},
      {"1A ends the input inside a line",
       "a\nb\x1A"
       "c\n",
       heading('\t'), one, "a\x0B\nb\x0B\n", 2},
      {"only LF lines", "\n\n", heading('\t'), one, "", 0},
      {"record limit counts empty lines", "A\n\nB\nC\n", heading('\t', false, 3), one,
       "A\x0B\nB\x0B\n", 2},
      {"record limit 2 of 5", "a\nb\nc\nd\ne\n", heading('\t', false, 2), one, "a\x0B\nb\x0B\n", 2},
      {"record limit counts a last line without LF", "a\nb\nc", heading('\t', false, 2), one,
       "a\x0B\nb\x0B\n", 2},
      {"record limit 0", "a\nb\n", heading('\t', false, 0), one, "", 0},
      {"record limit -3", "a\n", heading('\t', false, -3), one, "", 0},
      {"only a delimiter", "\t\n", heading('\t'), two, "\x0B\x0B\n", 1},
      {"surplus fields dropped", "a\tb\tc\td\n", heading('\t'), two,
       "a\x0B"
       "b\x0B\n",
       1},
      {"fields after the 100th dropped", fields(150) + "\n", heading('\t'), wide,
       "f0\x0B"
       "f99\x0B\n",
       1},
      {"last item suppressed, every field", "a\tb\tc\n", heading('\t'), last_suppressed,
       "a\x0B"
       "b\x0B\n",
       1},
      {"short line, output items in order", "x\n", heading('\t'), three, "x\x0B\n", 1},
      {"short line ending in a suppressed field", "s\n", heading('\t'), first_suppressed, "\x0B\n",
       1},
      {"short line under a reordered output", "x\n", heading('\t'), reversed, "\x0Bx\x0B\n", 1},
      {"quote mode drops quotes, commas still split", "\"a\",\"b,c\"\n", heading(',', true), three,
       "a\x0B"
       "b\x0B"
       "c\x0B\n",
       1},
      {"a line of one double quote", "\"\n", heading(',', true), one, "\x0B\n", 1},
      // More quotes dropped at the start of the input than bytes before the next block.
      {"quotes dropped before long data", "\"\"\"" + std::string(40, 'x') + "\n",
       heading(',', true), one, std::string(40, 'x') + "\x0B\n", 1},
      {"double quote kept without quote mode", "\"a\"\n", heading(','), one, "\"a\"\x0B\n", 1},
      {"double quote after a lone lead byte is data", "\x83\"\n", heading(',', true), one,
       "\x83\"\x0B\n", 1},
      {"delimiter after a lone lead byte is data", "\x83,b\n", heading(','), two, "\x83,b\x0B\n",
       1},
      {"scanner carries over the line end", "x\x88\n,y\n", heading(','), two, "x\x88\x0B\n,y\x0B\n",
       2},
      {"delimiter as a trail byte is data",
       "\x83\x7C"
       "a|b\n",
       heading('|'), two,
       "\x83\x7C"
       "a\x0B"
       "b\x0B\n",
       1},
      {"TAB is data under a comma", "a\tb,c\n", heading(','), two,
       "a\tb\x0B"
       "c\x0B\n",
       1},
      {"half-width katakana delimiter",
       "a\xB1"
       "b\n",
       heading(0xB1), two,
       "a\x0B"
       "b\x0B\n",
       1},
      {"bytes 0B and 00 are data",
       "a\x0B"
       "b\0c\td\n"s,
       heading('\t'), two,
       "a\x1A"
       "b\0c\x0B"
       "d\x0B\n"s,
       1},
      {"0B as the delimiter splits",
       "a\x0B"
       "b\n",
       heading(0x0B), two,
       "a\x0B"
       "b\x0B\n",
       1},
      {"0B as the delimiter after a lone lead byte is data",
       "\x81\x0B"
       "b\n",
       heading(0x0B), two,
       "\x81\x1A"
       "b\x0B\n",
       1},
      {"delimiter 80 after a letter",
       "a\x80"
       "b\n",
       heading(0x80), two,
       "a\x0B"
       "b\x0B\n",
       1},
      {"delimiter 80 after a character is data",
       "\x82\xA0\x80"
       "b\n",
       heading(0x80), two,
       "\x82\xA0\x80"
       "b\x0B\n",
       1},
      {"a lead byte never delimits",
       "a\x88"
       "b\x88\n",
       heading(0x88), two,
       "a\x88"
       "b\x88\x0B\n",
       1},
      {"long field kept whole", long_field + "\tb\n", heading('\t'), two,
       long_field + "\x0B"
                    "b\x0B\n",
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    expect_every_loop_writes(c.data, c.h, c.layout, RecordForm::Terminated, c.work, c.records);
  }
}

// In the delimited form, a record is its fields joined by the heading's delimiter and ended by CR
// LF, with no 0B mark. A 0B in the data stays as it came, as the cases show.
TEST(DataPassTest, DelimitedRecordsAreThePrintedLines) {
  const ColumnLayout customers = make_layout({{2, 10}, {1, 30}, {0}});
  const ColumnLayout one = make_layout({{1}});
  const ColumnLayout two = make_layout({{1}, {2}});
  const ColumnLayout three = make_layout({{1}, {2}, {3}});
  const ColumnLayout reversed = make_layout({{2}, {1}});
  const std::string long_field(5000, 'z');
  const struct {
    const char* what;
    std::string data;
    HeadingSpec h;
    const ColumnLayout& layout;
    std::string lines;
  } cases[] = {
      {"the customer example", "1001\t\x8E\x52\x93\x63\t\x83\x81\x83\x82\n", heading('\t'),
       customers, "\x8E\x52\x93\x63\t1001\r\n"},
      {"one column: no delimiter", "a\nb\n", heading(','), one, "a\r\nb\r\n"},
      {"short line: a delimiter after each column", "x\n", heading(','), three, "x,\r\n"},
      {"short line under a reordered output", "x\n", heading(','), reversed, ",x\r\n"},
      {"empty columns only", ",,\n", heading(','), three, ",,\r\n"},
      {"empty file", "", heading(','), two, ""},
      {"0B and NUL are data, as they came",
       "a\x0B"
       "b\0,c\n"s,
       heading(','), two,
       "a\x0B"
       "b\0,c\r\n"s},
      {"0B as the delimiter splits",
       "a\x0B"
       "b\x0B"
       "c\n",
       heading(0x0B), two,
       "a\x0B"
       "b\r\n"},
      {"CR in data stays", "a\r;b\n", heading(';'), two, "a\r;b\r\n"},
      {"katakana delimiter",
       "a\xB1"
       "b\n",
       heading(0xB1), two,
       "a\xB1"
       "b\r\n"},
      {"quotes dropped", "\"a\",\"b\"\n", heading(',', true), two, "a,b\r\n"},
      {"long field kept whole", long_field + ",b\n", heading(','), two, long_field + ",b\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    expect_every_loop_writes(c.data, c.h, c.layout, RecordForm::Delimited, c.lines);
  }
}

// The fast loop must give exactly the records of the byte-by-byte classifier, for any
// bytes: random lines rich in lead bytes, delimiters, quotes, 0B and CR.
TEST(DataPassTest, FastLoopMatchesTheClassifier) {
  // Output orders 2, 0, 1, 3 both reorder and suppress a field, so the fields' placement is
  // compared as well as the splitting.
  const ColumnLayout layout = make_layout({{2}, {0}, {1}, {3}});
  // Line ends, delimiters, quotes, 0B, 1A and high bytes all appear often in 400-byte draws, so a
  // draw mixes them inside lines.
  const unsigned char alphabet[] = {'a',  'b',  'c',  'd',  ' ',  '\t', ',',  '"',  '\n', '\r',
                                    0x0B, 0x00, 0x81, 0x82, 0xA0, 0x40, 0x5C, 0xB1, 0x80, 0xE0,
                                    0xFD, 0x7F, 0x1A, 'x',  'y',  'z',  '|',  0x93, 0x63};
  // A fixed seed draws the same data on every run, so a failing round repeats with the number in
  // its trace.
  text::TestBytes random(12345);
  for (int delimiter : {0x09, 0x2C, 0x20, 0x7C, 0xB1, 0x80, 0x0B}) {
    for (bool quote_mode : {false, true}) {
      for (int round = 0; round < 50; ++round) {
        const std::string data = random.draw(alphabet, 400);
        // Even rounds run the terminated form and odd rounds the delimited form, so each delimiter
        // and quote setting meets both.
        const RecordForm form = round % 2 == 0 ? RecordForm::Terminated : RecordForm::Delimited;
        SCOPED_TRACE(testing::Message()
                     << "delimiter " << delimiter << " quote " << quote_mode << " round " << round);
        const HeadingSpec h = heading(static_cast<unsigned char>(delimiter), quote_mode);
        // The classifier's output through 5-byte buffers is the reference. Every other loop and
        // buffer size must match it byte for byte, including the record count.
        const PassResult reference =
            run_pass(data, h, layout, 5, DataPassLoop::Classifier, 932, form);
        for (DataPassLoop loop : {DataPassLoop::Fastest, DataPassLoop::Bytewise}) {
          // A 5-byte buffer cuts lines and double-byte characters at many places. The stream-sized
          // buffer mostly hands the whole draw over at once.
          for (std::size_t buffer :
               {std::size_t{5}, std::size_t{64}, platform::kStreamBufferSize}) {
            const PassResult fast = run_pass(data, h, layout, buffer, loop, 932, form);
            ASSERT_EQ(fast.work, reference.work)
                << "buffer " << buffer << ", loop " << static_cast<int>(loop);
            ASSERT_EQ(fast.records, reference.records);
          }
        }
      }
    }
  }
}

// The block loop looks at sixteen bytes at once: a special byte (LF, delimiter, 0B,
// double quote) or a byte that opens or closes a character at every place of long runs
// of ordinary bytes, under every code page, after a character that is open or not.
TEST(DataPassTest, BlockLoopMatchesTheClassifierAtEveryPlace) {
  // Item orders 2, 0, 1, 3 make the block loop place fields out of input order and skip one.
  const ColumnLayout layout = make_layout({{2}, {0}, {1}, {3}});
  // Letters close any open character; digits, spaces and LF leave it as it is.
  const std::string runs[] = {"abcdefgh ijklmnop\x01qrstuvwx", "0123456789 012\n456789 01234"};
  // The inserts are single special bytes, high bytes alone, a high byte followed by a delimiter,
  // quote or high byte, and two or more line ends together.
  const std::string inserts[] = {"\n",       "\t",       ",",     "\x0B",   "\"",       "\x81",
                                 "\xA0",     "\x80",     "\xFD",  "\x81\t", "\x81\x81", "\xE0\"",
                                 "\x82\xA0", "\x83\x7C", "\nx\n", "\n\n"};
  // The lead-ins put zero, one or two high bytes before the first run, so the runs start with or
  // without a character already open.
  const std::string before[] = {"", "\x81", "\x93\x63", "\xB1"};
  for (const std::string& run : runs) {
    for (int code_page : {932, 936, 949, 950, 1252}) {
      for (int delimiter : {0x09, 0x2C, 0x7C, 0xB1}) {
        for (bool quote_mode : {false, true}) {
          // Both forms, each with and without quote mode: the delimited form looks for fewer
          // special bytes (0B is data there).
          const RecordForm form = (delimiter == 0x09 || delimiter == 0x7C) != quote_mode
                                      ? RecordForm::Delimited
                                      : RecordForm::Terminated;
          const HeadingSpec h = heading(static_cast<unsigned char>(delimiter), quote_mode);
          for (const std::string& lead_in : before) {
            for (const std::string& insert : inserts) {
              // Each run is 26 bytes, so the 27 offsets move the insert across a whole 16-byte
              // block and into the next one.
              for (std::size_t at = 0; at <= run.size(); ++at) {
                std::string data = lead_in + run + run;
                data.insert(lead_in.size() + at, insert);
                // A tab-joined line and a last line without LF follow, so the checks go on past
                // the insert and through the end of the input.
                data += "\t" + run + "\n" + run;
                SCOPED_TRACE(testing::Message()
                             << "code page " << code_page << " delimiter " << delimiter << " quote "
                             << quote_mode << " insert at " << at);
                const PassResult reference = run_pass(data, h, layout, platform::kStreamBufferSize,
                                                      DataPassLoop::Classifier, code_page, form);
                // A 23-byte buffer is no multiple of sixteen, so chunk ends fall at changing
                // places within blocks.
                for (std::size_t buffer : {std::size_t{23}, platform::kStreamBufferSize}) {
                  const PassResult fast =
                      run_pass(data, h, layout, buffer, DataPassLoop::Fastest, code_page, form);
                  ASSERT_EQ(fast.work, reference.work) << "buffer " << buffer;
                  ASSERT_EQ(fast.records, reference.records);
                }
              }
            }
          }
        }
      }
    }
  }
}

// With a source that reports a read error, the pass must fail with exit status 1 and an empty
// message.
TEST(DataPassTest, ReadErrorFails) {
  platform::StringSource source("a\nb\nc\n", 2, 3);
  // The data reader must be in text mode; its 4-byte buffer means the data arrives over several
  // reads.
  platform::ByteReader reader(source, platform::FileMode::Text, 4);
  platform::StringSink sink;
  platform::ByteWriter work(sink, platform::FileMode::Binary);
  auto count = run_data_pass(reader, heading('\t'), make_layout({{1}}),
                             text::code_page_by_number(932), work);
  ASSERT_FALSE(count.ok());
  EXPECT_EQ(count.failure().status, platform::ExitStatus::Failure);
  EXPECT_EQ(count.failure().message, "");
}

TEST(DataPassTest, WorkFileWriteErrorFails) {
  platform::StringSource source("a\nb\n");
  platform::ByteReader reader(source);
  platform::StringSink sink;
  // Every write to the sink fails. The pass stops once the writer reports it, and the failure
  // comes from the final flush.
  sink.set_fail(true);
  platform::ByteWriter work(sink, platform::FileMode::Binary);
  auto count = run_data_pass(reader, heading('\t'), make_layout({{1}}),
                             text::code_page_by_number(932), work);
  ASSERT_FALSE(count.ok());
  EXPECT_EQ(count.failure().status, platform::ExitStatus::Failure);
}

// Under UTF-8 a delimiter of more than one byte separates fields as a whole character;
// its bytes alone, or in another order, are data. Cut by buffers of every size.
TEST(DataPassTest, DelimiterOfSeveralBytesUnderUtf8) {
  // A delimiter of three UTF-8 bytes, matched only as the whole sequence.
  const std::string comma = "\xE3\x80\x81";  // 、
  const std::string kana = "\xEF\xBD\xB1";   // ｱ
  const struct {
    const char* what;
    std::string delimiter;
    std::string data;
    std::string plain;  // the records in RecordForm::Delimited
  } cases[] = {
      {"ideographic comma", comma, "a" + comma + "b\n", "b" + comma + "a\r\n"},
      {"half-width katakana", kana, "a" + kana + "b" + kana + "c\n", "b" + kana + "a\r\n"},
      {"its first bytes are data", comma, "\xE3\x80x" + comma + "y\n",
       "y" + comma + "\xE3\x80x\r\n"},
      {"another character of the same first byte", comma, "\xE3\x80\x82" + comma + "y\n",
       "y" + comma + "\xE3\x80\x82\r\n"},
      {"a lead byte again restarts the match", comma, "\xE3" + comma + "y\n",
       "y" + comma + "\xE3\r\n"},
      {"a line end cuts a match", comma,
       "a\xE3\x80\n\x81"
       "b\n",
       comma + "a\xE3\x80\r\n" + comma +
           "\x81"
           "b\r\n"},
      {"data 0B kept", comma, "\x0B" + comma + "q\n", "q" + comma + "\x0B\r\n"},
      {"empty fields", comma, comma + comma + "\n", comma + "\r\n"},
  };
  HeadingSpec h = heading('\t');
  // Item orders 2, 1, 0 put the second field first and drop the third. So a one-delimiter line
  // "a、b" prints as "b、a".
  const ColumnLayout layout = make_layout({{2}, {1}, {0}});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Both are set: delimiter takes the sequence's first byte, while the non-empty
    // delimiter_sequence sends every piece through take_sequence.
    h.delimiter = static_cast<unsigned char>(c.delimiter[0]);
    h.delimiter_sequence = c.delimiter;
    // A 1-byte buffer hands each byte over as its own chunk, so a partial match must carry across
    // chunks and line ends.
    for (std::size_t buffer : {std::size_t{1}, std::size_t{2}, std::size_t{5}, std::size_t{4096}}) {
      SCOPED_TRACE(buffer);
      // Code page 65001 is UTF-8, and only the fastest loop is run, since take_sequence serves
      // every loop alike.
      const PassResult r =
          run_pass(c.data, h, layout, buffer, DataPassLoop::Fastest, 65001, RecordForm::Delimited);
      EXPECT_EQ(r.work, c.plain);
    }
  }
}

}  // namespace
}  // namespace kavrile7
