// SPDX-License-Identifier: MIT
#include "platform/terminal_output_posix.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/terminal_output.h"

namespace platform {
namespace {

const std::string kReplacement = "\xEF\xBF\xBD";  // U+FFFD in UTF-8
const std::string kA = "\xE3\x81\x82";            // あ, 82 A0 in code page 932

// What a UTF-8 terminal receives for the writes, the sink's end included.
std::string shown(int code_page, const std::vector<std::string>& writes) {
  StringSink terminal;
  {
    const text::CodePage& cp = text::code_page_by_number(code_page);
    std::unique_ptr<Transcoder> transcoder = utf8_transcoder(cp, terminal);
    if (transcoder == nullptr) {
      ADD_FAILURE() << "no conversion from code page " << code_page;
      return "";
    }
    TerminalSink sink(cp, std::move(transcoder));
    for (const std::string& w : writes) EXPECT_TRUE(sink.write(w.data(), w.size()));
  }
  return terminal.bytes();
}

TEST(Utf8TranscoderTest, ShowsTheTextInUtf8) {
  const struct {
    const char* what;
    int code_page;
    std::vector<std::string> writes;
    std::string utf8;
  } cases[] = {
      {"a character cut by a write boundary", 932, {"a\x82", "\xA0" "b"}, "a" + kA + "b"},
      {"half-width kana", 932, {"\xB1\xDF"}, "\xEF\xBD\xB1\xEF\xBE\x9F"},
      {"a lone lead byte at the end", 932, {"ab\x82"}, "ab" + kReplacement},
      {"a lone lead byte before a line end", 932, {"\x82", "\r\n"}, kReplacement + "\r\n"},
      {"a byte of no character, then more text", 932, {"\xFF" "a\x82\xA0"},
       kReplacement + "a" + kA},
      // iconv refuses the lead byte and goes on with the byte after it.
      {"a pair of bytes that is no character", 932, {"\x85\x40" "b"}, kReplacement + "@b"},
      {"code page 936", 936, {"\xC4", "\xE3"}, "\xE4\xBD\xA0"},
      {"code page 949", 949, {"\xB0", "\xA1"}, "\xEA\xB0\x80"},
      {"code page 950", 950, {"\xA7", "\x41"}, "\xE4\xBD\xA0"},
      {"code page 1252", 1252, {"\x80\x81" "e"}, "\xE2\x82\xAC" + kReplacement + "e"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(shown(c.code_page, c.writes), c.utf8);
  }
}

// The converted text goes out in buffers of 64 KiB; a character or a replacement that
// does not fit at the end of one goes into the next.
TEST(Utf8TranscoderTest, TextLongerThanTheBuffer) {
  const std::string ascii(65535, 'a');
  std::string kanji;
  std::string kanji_utf8;
  for (int i = 0; i < 40000; ++i) {
    kanji += "\x82\xA0";
    kanji_utf8 += kA;
  }
  const struct {
    const char* what;
    std::vector<std::string> writes;
    std::string utf8;
  } cases[] = {
      {"a character after the buffer's last byte but one", {ascii + "\x82\xA0" "b"},
       ascii + kA + "b"},
      {"a replacement after the buffer's last byte but one", {ascii + "\xFF" "b"},
       ascii + kReplacement + "b"},
      {"characters cut by the buffer and by the writes",
       {kanji.substr(0, 65535), kanji.substr(65535)}, kanji_utf8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(shown(932, c.writes), c.utf8);
  }
}

TEST(Utf8TranscoderTest, AFailedWriteToTheTerminalIsReported) {
  StringSink terminal;
  terminal.set_fail(true);
  const text::CodePage& cp = text::code_page_by_number(932);
  TerminalSink sink(cp, utf8_transcoder(cp, terminal));
  EXPECT_FALSE(sink.write("ab", 2));
}

}  // namespace
}  // namespace platform
