// SPDX-License-Identifier: MIT
#include "printer/listing_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "text/code_page.h"

namespace kavprint {
namespace {

// A stream holding bytes, closed when the object goes.
struct MemoryStream {
  // tmpfile gives a real FILE*, so fread and ferror behave as they do on a file. The stream is
  // rewound so the reader starts at the first byte.
  explicit MemoryStream(const std::string& bytes) {
    file = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::rewind(file);
  }
  ~MemoryStream() { std::fclose(file); }
  std::FILE* file;
};

// The events of a listing: characters as their code points in hex (? for none) and
// cells, L for a line end, P for a page break.
std::string events_of(const std::string& bytes, long code_page) {
  MemoryStream in(bytes);
  ListingReader reader(in.file, text::code_page_by_number(code_page));
  std::string out;
  for (;;) {
    // Events are read until End. A read error adds E and returns, so a test sees it in the string
    // and does not loop.
    const ListingEvent e = reader.next();
    if (e == ListingEvent::End) return out;
    if (e == ListingEvent::ReadError) return out + "E";
    if (e == ListingEvent::LineEnd) out += "L ";
    if (e == ListingEvent::PageBreak) out += "P ";
    if (e == ListingEvent::Character) {
      char buf[32];
      const text::Character& c = reader.character();
      // kNoCodePoint prints as ?, so bytes that decode to nothing show in the expected strings as
      // "?/1".
      if (c.code_point == text::kNoCodePoint) {
        std::snprintf(buf, sizeof buf, "?/%d ", c.cells);
      } else {
        std::snprintf(buf, sizeof buf, "%X/%d ", static_cast<unsigned>(c.code_point), c.cells);
      }
      out += buf;
    }
  }
}

// A lone CR comes out as the character D. A lead byte just before CR LF becomes a one-cell
// character with no code point, and the line end still follows.
TEST(ListingReaderTest, Events) {
  const struct {
    const char* what;
    std::string bytes;
    long code_page;
    std::string expected;
  } cases[] = {
      {"CR LF and LF end lines", "a\r\nb\n", 932, "61/1 L 62/1 L "},
      {"a lone CR is a character", "a\rb", 932, "61/1 D/1 62/1 "},
      {"form feed", "a\r\n\fb", 932, "61/1 L P 62/1 "},
      {"932 double-byte", "\x8E\x52\x84\xA0", 932, "5C71/2 2502/2 "},
      {"932 lead byte before a line end", "\x8E\r\n", 932, "?/1 L "},
      {"UTF-8", "\xE5\xB1\xB1\xCC\x81", 65001, "5C71/2 301/0 "},
      {"UTF-8 broken", "\xE5\xB1\n", 65001, "?/1 ?/1 L "},
      {"NUL", std::string("\0", 1), 65001, "0/1 "},
  };
  // SCOPED_TRACE adds the case's description to any failure in this iteration.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(events_of(c.bytes, c.code_page), c.expected);
  }
}

// Characters that straddle the reader's blocks are read whole, and the copy holds every
// byte.
TEST(ListingReaderTest, ExtentIsTheWidestLineAndTheLongestPage) {
  // The three emoji are joined by two U+200D. The expected values give 7 cells when their widths
  // are added and 3 when the family is one cluster.
  const std::string family = "👨\u200D👩\u200D👧";
  const struct {
    const char* what;
    std::string bytes;
    long widest_cells;
    long longest_page;
    // These member defaults let most cases give just four values: code page 932, without cluster
    // widths.
    int code_page = 932;
    bool clusters = false;
  } cases[] = {
      {"empty", "", 0, 0},
      {"a last line without its line end counts", "ab\r\ncde", 3, 2},
      {"double-byte characters take two cells", "\x82\xA0\x82\xA2\r\na\r\n", 4, 2},
      {"each page counts on its own", "a\r\nb\r\n\fabcd\r\n", 4, 2},
      {"form feeds only", "\f\f", 0, 0},
      {"an empty line is a line", "\r\n\r\n\r\n", 0, 3},
      {"a family of three emoji, their cells added up", family + "a\r\n", 7, 1, 65001},
      {"the family measured as one cluster", family + "a\r\n", 3, 1, 65001, true},
  };
  for (const auto& c : cases) {
    MemoryStream in(c.bytes);
    ListingReader reader(in.file, text::code_page_by_number(c.code_page, false, c.clusters));
    // Each case gets a fresh extent, since measure_extent only ever raises it.
    ListingExtent extent;
    ASSERT_TRUE(measure_extent(reader, extent)) << c.what;
    EXPECT_EQ(extent.widest_cells, c.widest_cells) << c.what;
    EXPECT_EQ(extent.longest_page, c.longest_page) << c.what;
  }
}

TEST(ListingReaderTest, LongLinesAcrossBlocks) {
  std::string bytes;
  // Builds 100000 characters, every seventh four bytes long and the rest three, so characters fall
  // across the 64 KiB block edges at many offsets. Each takes two cells, for 200000 in all.
  for (int i = 0; i < 100000; ++i) bytes += i % 7 == 0 ? "\xF0\xA0\xAE\xB7" : "\xE3\x81\x82";
  bytes += "\n";
  MemoryStream in(bytes);
  std::FILE* copy = std::tmpfile();
  ListingReader reader(in.file, text::code_page_by_number(65001), copy);
  long cells = 0, characters = 0;
  ListingEvent e;
  while ((e = reader.next()) == ListingEvent::Character) {
    // A character cut at a block edge would decode with no code point, so this catches a straddle
    // that was not read whole.
    ASSERT_NE(reader.character().code_point, text::kNoCodePoint) << characters;
    cells += reader.character().cells;
    ++characters;
  }
  EXPECT_EQ(e, ListingEvent::LineEnd);
  EXPECT_EQ(reader.next(), ListingEvent::End);
  EXPECT_EQ(characters, 100000);
  EXPECT_EQ(cells, 200000);
  EXPECT_FALSE(reader.copy_failed());
  // One byte more than expected is asked for, so a count of exactly bytes.size() shows the copy
  // has no extra bytes.
  std::string copied(bytes.size() + 1, '\0');
  std::rewind(copy);
  EXPECT_EQ(std::fread(copied.data(), 1, copied.size(), copy), bytes.size());
  copied.resize(bytes.size());
  EXPECT_EQ(copied, bytes);
  std::fclose(copy);
}

// Two readings of the same bytes agree however the bytes came in blocks; any change the
// file can go through between them (cut short, grown, a byte changed, bytes moved) makes
// them differ.
TEST(ListingReaderTest, ReadingDigest) {
  std::string base;
  // 1000 bytes is exactly 125 words, so the whole digest has no part word left over.
  for (int i = 0; i < 1000; ++i) base += static_cast<char>(i * 7 % 251);
  const auto digest_of = [](const std::string& bytes, std::size_t block) {
    ReadingDigest d;
    for (std::size_t at = 0; at < bytes.size(); at += block) {
      d.add(bytes.data() + at, std::min(block, bytes.size() - at));
    }
    return d;
  };
  const ReadingDigest whole = digest_of(base, base.size());
  // Block sizes below, at and above eight, plus 999 (which leaves one byte for a second add),
  // split the words at many offsets.
  for (const std::size_t block : {1, 3, 7, 8, 9, 64, 999}) {
    const ReadingDigest d = digest_of(base, block);
    EXPECT_EQ(d.value(), whole.value()) << block;
    EXPECT_EQ(d.bytes(), 1000u);
  }
  std::string changed = base;
  changed[500] = static_cast<char>(changed[500] ^ 1);
  std::string moved = base;
  // Bytes 8 and 16 are the first bytes of the second and third words, so the swap keeps the same
  // set of bytes but changes their order.
  std::swap(moved[8], moved[16]);
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"cut short", base.substr(0, 999)},
      {"cut short at a word", base.substr(0, 992)},
      {"grown", base + '\0'},
      {"a byte changed", changed},
      {"two words' bytes swapped", moved},
      {"empty", ""},
  };
  // Blocks of 5 differ from the whole's single block, so only the bytes themselves tell the values
  // apart. "Cut short at a word" (992 = 124 words) leaves no part word, so the byte count mixed in
  // last must tell it apart.
  for (const auto& c : cases) {
    EXPECT_NE(digest_of(c.bytes, 5).value(), whole.value()) << c.what;
  }
}

}  // namespace
}  // namespace kavprint
