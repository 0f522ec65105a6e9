/*
 * Tests write_plain_records against fixed cases and against a byte-by-byte reference. The function
 * turns work-file records into delimited lines: a 0B terminator becomes the delimiter unless it
 * ends the last column, LF becomes CR LF in a text-mode writer, and escaped 1A becomes data 0B.
 * Each check runs under several buffer sizes, so chunk ends fall inside runs and records. A last
 * case checks that a failed read is reported.
 */
#include "formatter/plain_records.h"

#include <gtest/gtest.h>

#include <string>

#include "formatter/data_pass.h"
#include "sjis/test_bytes.h"

namespace kavrile7 {
namespace {

// A record's terminators, not the layout, decide how many delimiters it gets: "x\x0B\n" with three
// columns gives only "x,", and nothing pads the missing columns.
TEST(PlainRecordsTest, RecordsBecomeDelimitedLines) {
  const struct {
    const char* what;
    unsigned char delimiter;
    int column_count;
    std::string work;
    std::string out;
  } cases[] = {
      {"full record", '\t', 2, "\x8E\x52\x93\x63\x0B" "1001\x0B\n", "\x8E\x52\x93\x63\t1001\r\n"},
      {"one column: no delimiter", ',', 1, "a\x0B\nb\x0B\n", "a\r\nb\r\n"},
      {"short record: a delimiter after each column", ',', 3, "x\x0B\n", "x,\r\n"},
      {"empty columns only", ',', 3, "\x0B\x0B\x0B\n", ",,\r\n"},
      {"empty work file", ',', 2, "", ""},
      {"escaped 0B and a NUL come out as data", '\t', 2, std::string("a\x1A" "b\0\x0B" "c\x0B\n", 8),
       std::string("a\x0B" "b\0\tc\r\n", 8)},
      {"CR in data stays", ';', 2, "a\r\x0B" "b\x0B\n", "a\r;b\r\n"},
      {"katakana delimiter", 0xB1, 2, "a\x0B" "b\x0B\n", "a\xB1" "b\r\n"},
  };
  for (const auto& c : cases) {
    // A buffer of 2 cuts nearly every record across chunks, so the column count must carry from
    // one chunk to the next.
    for (std::size_t buffer : {std::size_t{2}, sjis::kStreamBufferSize}) {
      SCOPED_TRACE(testing::Message() << c.what << ", buffer " << buffer);
      sjis::StringSource source(c.work);
      sjis::ByteReader reader(source, sjis::FileMode::Binary, buffer);
      sjis::StringSink sink;
      sjis::ByteWriter out(sink, sjis::FileMode::Text, buffer);
      EXPECT_TRUE(write_plain_records(c.delimiter, c.column_count, reader, out));
      // The writer buffers its output, so it is flushed before the sink is compared.
      ASSERT_TRUE(out.flush());
      EXPECT_EQ(sink.bytes(), c.out);
    }
  }
}

// The output byte by byte, as the record format defines it: the reference that the run
// scanning of write_plain_records must match.
std::string plain_reference(const std::string& work, unsigned char delimiter, int column_count) {
  std::string out;
  // Columns count from 1, and a terminator yields a delimiter only while column < column_count:
  // with three columns "\x0B\x0B\x0B\n" gives ",,\r\n", and the third terminator is dropped.
  int column = 1;
  for (const char c : work) {
    if (c == '\n') {
      out += "\r\n";
      column = 1;
    } else if (c == kFieldTerminator) {
      if (column < column_count) out.push_back(static_cast<char>(delimiter));
      ++column;
    } else if (c == kEscapedVerticalTab) {
      out.push_back(kFieldTerminator);
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::string plain_output(const std::string& work, unsigned char delimiter, int column_count,
                         std::size_t buffer) {
  sjis::StringSource source(work);
  sjis::ByteReader reader(source, sjis::FileMode::Binary, buffer);
  sjis::StringSink sink;
  sjis::ByteWriter out(sink, sjis::FileMode::Text, buffer);
  EXPECT_TRUE(write_plain_records(delimiter, column_count, reader, out));
  EXPECT_TRUE(out.flush());
  return sink.bytes();
}

// A special byte at every position of a long run of ordinary bytes, among them bytes
// that are near the special ones (00, 09, 0C, 0D, 1B, 1F) or far above them.
TEST(PlainRecordsTest, SpecialByteAtEveryPositionOfARun) {
  // The length is given because the text holds a NUL; bytes such as 09, 0D and 1F lie below 20
  // like the special ones, so the word test stops on them without treating them as special.
  const std::string run("ab\x00\x09\x0C\x0D\x1B\x1F \x80\xFF\x81\x40xyz0123456789\xE0\xFCqrstuvwxyzABCDEFGH", 40);
  for (const char special : {'\n', kFieldTerminator, kEscapedVerticalTab}) {
    for (std::size_t at = 0; at <= run.size(); ++at) {
      std::string work = run;
      // Each special byte goes at every place in the first run, and the terminator and LF end the
      // record.
      work.insert(at, 1, special);
      work += run;
      work += "\x0B\n";
      // A buffer of 7 matches neither the 8-byte words nor the 16-byte blocks, so chunk ends fall
      // at shifting places within them.
      for (std::size_t buffer : {std::size_t{7}, sjis::kStreamBufferSize}) {
        SCOPED_TRACE(testing::Message() << "special " << static_cast<int>(special) << " at " << at
                                        << ", buffer " << buffer);
        EXPECT_EQ(plain_output(work, '\t', 3, buffer), plain_reference(work, '\t', 3));
      }
    }
  }
}

// Random work files of long ordinary runs and scattered special bytes.
TEST(PlainRecordsTest, RandomRecordsMatchTheReference) {
  const unsigned char ordinary[] = {'a', 'b', ' ', 0x00, 0x09, 0x0D, 0x1F, 0x81, 0x40, 0xFF, 0x7F};
  const unsigned char special[] = {'\n', 0x0B, 0x1A};
  // A fixed seed makes a failing round repeatable.
  sjis::TestBytes random(4242);
  for (int round = 0; round < 300; ++round) {
    std::string work;
    while (work.size() < 600) {
      work += random.draw(ordinary, 40);
      work.push_back(static_cast<char>(special[random.below(3)]));
    }
    const int column_count = 1 + static_cast<int>(random.below(4));
    SCOPED_TRACE(testing::Message() << "round " << round);
    for (std::size_t buffer : {std::size_t{5}, std::size_t{64}, sjis::kStreamBufferSize}) {
      ASSERT_EQ(plain_output(work, ',', column_count, buffer), plain_reference(work, ',', column_count))
          << "buffer " << buffer;
    }
  }
}

TEST(PlainRecordsTest, ReadErrorIsReported) {
  sjis::StringSource source("a\x0B\nb\x0B\n", 3, 4);
  sjis::ByteReader reader(source, sjis::FileMode::Binary, 4);
  sjis::StringSink sink;
  sjis::ByteWriter out(sink);
  // The result is !work.error(), so the false here comes from the reader and not from the writer.
  EXPECT_FALSE(write_plain_records(',', 1, reader, out));
}

}  // namespace
}  // namespace kavrile7
