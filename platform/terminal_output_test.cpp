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
  } cases[] = {
      {"an argument then text",
       {{true, "\xE3\x81\xAA.txt"}, {false, " \x82\xAA\n"}},
       {"typed:\xE3\x81\xAA.txt", " \x82\xAA\n"}},
      {"a lone lead byte before an argument",
       {{false, "a\x82"}, {true, "\xE3\x81\xAA"}},
       {"a", "\x82", "typed:\xE3\x81\xAA"}},
      {"an empty argument", {{true, ""}, {false, "b"}}, {"b"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Log log;
    {
      TerminalSink sink(text::code_page_by_number(932), std::make_unique<RecordingTranscoder>(log));
      for (const auto& [argument, bytes] : c.writes) {
        EXPECT_TRUE(argument ? sink.write_argument(bytes.data(), bytes.size())
                             : sink.write(bytes.data(), bytes.size()));
      }
    }
    EXPECT_EQ(log.runs, c.runs);
  }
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
