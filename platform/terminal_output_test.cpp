// SPDX-License-Identifier: MIT
#include "platform/terminal_output.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace platform {
namespace {

// What the sink handed to its transcoder, run by run, and whether the transcoder's writes
// fail. Kept outside the transcoder so that it can be read after the sink is gone.
struct Log {
  std::vector<std::string> runs;
  bool fail = false;
};

// Records each run of bytes; an argument's run is marked "typed:".
class RecordingTranscoder : public Transcoder {
 public:
  explicit RecordingTranscoder(Log& log) : log_(log) {}
  bool convert(std::string_view bytes) override {
    if (log_.fail) return false;
    log_.runs.emplace_back(bytes);
    return true;
  }
  bool write_argument(std::string_view bytes) override {
    if (log_.fail) return false;
    log_.runs.push_back("typed:" + std::string(bytes));
    return true;
  }

 private:
  Log& log_;
};

TEST(TerminalSinkTest, HandsOverWholeCharactersOnly) {
  const struct {
    const char* what;
    int code_page;
    std::vector<std::string> writes;
    std::vector<std::string> runs;  // the sink's end included
  } cases[] = {
      {"a character cut by a write boundary",
       932,
       {"ab\x82",
        "\xA0"
        "cd"},
       {"ab",
        "\x82\xA0"
        "cd"}},
      {"the lead byte alone in a write", 932, {"\x82", "\xA0"}, {"\x82\xA0"}},
      {"an empty write between lead and trail", 932, {"\x82", "", "\xA0"}, {"\x82\xA0"}},
      {"a write that ends with a whole character",
       932,
       {"\x82\xA0", "\x82\xA2"},
       {"\x82\xA0", "\x82\xA2"}},
      {"a lead byte after a lead byte is its trail",
       932,
       {"a\x82", "\x82\x40"},
       {"a", "\x82\x82\x40"}},
      {"half-width kana is one byte", 932, {"\xB1", "\xB2"}, {"\xB1", "\xB2"}},
      {"a lone lead byte at the end", 932, {"ab\x82"}, {"ab", "\x82"}},
      // The classifier keeps a character open after a lone lead byte until a trail byte
      // comes; only the last byte is held each time.
      {"a lone lead byte before bytes that are no trail bytes",
       932,
       {"\x82", "\r\n", "1", "A"},
       {"\x82\r", "\n", "1A"}},
      // 81 is a lead byte of code page 950 but no trail byte.
      {"two lead bytes under code page 950", 950, {"\x81", "\x81", "\x40"}, {"\x81", "\x81\x40"}},
      {"no lead bytes under code page 1252", 1252, {"\x82", "\xA0"}, {"\x82", "\xA0"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Log log;
    {
      TerminalSink sink(text::code_page_by_number(c.code_page),
                        std::make_unique<RecordingTranscoder>(log));
      for (const std::string& w : c.writes) EXPECT_TRUE(sink.write(w.data(), w.size()));
    }
    EXPECT_EQ(log.runs, c.runs);
  }
}

// An argument goes to the transcoder as typed, never joined with text of the code page: a
// byte held back before it is shown on its own first.
TEST(TerminalSinkTest, ArgumentsGoAsTyped) {
  const struct {
    const char* what;
    std::vector<std::pair<bool, std::string>> writes;  // (argument?, bytes)
    std::vector<std::string> runs;
    int code_page = 932;
  } cases[] = {
      {"an argument then text",
       {{true, "\xE3\x81\xAA.txt"}, {false, " \x82\xAA\n"}},
       {"typed:\xE3\x81\xAA.txt", " \x82\xAA\n"}},
      {"a lone lead byte before an argument",
       {{false, "a\x82"}, {true, "\xE3\x81\xAA"}},
       {"a", "\x82", "typed:\xE3\x81\xAA"}},
      {"an empty argument", {{true, ""}, {false, "b"}}, {"b"}},
      {"an unfinished UTF-8 sequence before an argument",
       {{false, "a\xE3\x81"}, {true, "\xE3\x81\xAA"}, {false, "\x82"}},
       {"a", "\xE3\x81", "typed:\xE3\x81\xAA", "\x82"},
       65001},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Log log;
    {
      TerminalSink sink(text::code_page_by_number(c.code_page),
                        std::make_unique<RecordingTranscoder>(log));
      for (const auto& [argument, bytes] : c.writes) {
        EXPECT_TRUE(argument ? sink.write_argument(bytes.data(), bytes.size())
                             : sink.write(bytes.data(), bytes.size()));
      }
    }
    EXPECT_EQ(log.runs, c.runs);
  }
}

// Under UTF-8 the sink holds back the start of a sequence that a write leaves unfinished,
// so that the transcoder gets it whole with the next write's bytes; bytes that no later
// byte can make well formed go at once.
TEST(TerminalSinkTest, HoldsUnfinishedUtf8Sequences) {
  // あ E3 81 82, é C3 A9, 𠮷 F0 A0 AE B7
  const struct {
    const char* what;
    std::vector<std::string> writes;
    std::vector<std::string> runs;  // the sink's end included
  } cases[] = {
      {"two bytes cut after the first", {"a\xC3", "\xA9" "b"}, {"a", "\xC3\xA9" "b"}},
      {"three bytes cut after the first", {"a\xE3", "\x81\x82" "b"}, {"a", "\xE3\x81\x82" "b"}},
      {"three bytes cut after the second", {"a\xE3\x81", "\x82" "b"}, {"a", "\xE3\x81\x82" "b"}},
      {"four bytes cut after the first", {"\xF0", "\xA0\xAE\xB7"}, {"\xF0\xA0\xAE\xB7"}},
      {"four bytes cut after the second", {"\xF0\xA0", "\xAE\xB7"}, {"\xF0\xA0\xAE\xB7"}},
      {"four bytes cut after the third", {"\xF0\xA0\xAE", "\xB7"}, {"\xF0\xA0\xAE\xB7"}},
      {"a sequence over three writes and an empty one",
       {"\xE3", "", "\x81", "\x82"},
       {"\xE3\x81\x82"}},
      {"writes that end with whole sequences",
       {"\xE3\x81\x82", "\xF0\xA0\xAE\xB7", "\xC3\xA9"},
       {"\xE3\x81\x82", "\xF0\xA0\xAE\xB7", "\xC3\xA9"}},
      {"E0 needs A0 or above next: held", {"\xE0", "\xA0\x80"}, {"\xE0\xA0\x80"}},
      {"a continuation byte after a whole sequence", {"\xE3\x81\x82\x82", "b"},
       {"\xE3\x81\x82\x82", "b"}},
      {"a lone continuation byte", {"a\x80", "\x80"}, {"a\x80", "\x80"}},
      {"C0, an overlong lead", {"\xC0", "\x80"}, {"\xC0", "\x80"}},
      {"F5, no lead", {"\xF5", "\x80\x80\x80"}, {"\xF5", "\x80\x80\x80"}},
      {"E0 80, overlong", {"\xE0\x80", "\x80"}, {"\xE0\x80", "\x80"}},
      {"ED A0, a surrogate", {"\xED\xA0", "\x80"}, {"\xED\xA0", "\x80"}},
      {"F4 90, above U+10FFFF", {"\xF4\x90", "\x80\x80"}, {"\xF4\x90", "\x80\x80"}},
      {"a lead byte after an unfinished sequence", {"\xE3\x81\xE3", "\x81\x82"},
       {"\xE3\x81", "\xE3\x81\x82"}},
      {"an unfinished sequence that the next write breaks off", {"\xE3\x81", "a"},
       {"\xE3\x81" "a"}},
      {"a lone lead byte at the end", {"ab\xE3"}, {"ab", "\xE3"}},
      {"an unfinished sequence at the end", {"ab\xF0\xA0\xAE"}, {"ab", "\xF0\xA0\xAE"}},
      {"a code page 932 lead byte is no UTF-8 lead", {"\x82", "\xA0"}, {"\x82", "\xA0"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Log log;
    {
      TerminalSink sink(text::code_page_by_number(65001),
                        std::make_unique<RecordingTranscoder>(log));
      for (const std::string& w : c.writes) EXPECT_TRUE(sink.write(w.data(), w.size()));
    }
    EXPECT_EQ(log.runs, c.runs);
  }
}

TEST(TerminalSinkTest, AFailedWriteUnderUtf8EndsTheOutput) {
  Log log;
  {
    TerminalSink sink(text::code_page_by_number(65001), std::make_unique<RecordingTranscoder>(log));
    EXPECT_TRUE(sink.write("\xE3\x81", 2));
    log.fail = true;
    EXPECT_FALSE(sink.write("\x82" "a\xE3", 3));
    log.fail = false;
  }
  // The bytes held back after the failure are not shown at the end.
  EXPECT_TRUE(log.runs.empty());
}

TEST(TerminalSinkTest, AFailedWriteIsReportedAndEndsTheOutput) {
  Log log;
  {
    TerminalSink sink(text::code_page_by_number(932), std::make_unique<RecordingTranscoder>(log));
    // Nothing is converted yet, so nothing can fail.
    EXPECT_TRUE(sink.write("\x82", 1));
    log.fail = true;
    EXPECT_FALSE(
        sink.write("\xA0"
                   "a\x82",
                   3));
    log.fail = false;
  }
  // The byte held back after the failure is not shown at the end.
  EXPECT_TRUE(log.runs.empty());
}

}  // namespace
}  // namespace platform
