// End-to-end tests of standard output on a terminal: on a pseudo-terminal whose locale is
// UTF-8 the programs show their text in UTF-8; under any other locale, and in files and
// pipes whatever the locale, they write the code page 932 bytes.

#include <iconv.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <string>
#include <vector>

#include "e2e/process.h"

namespace {

using e2e::RunOptions;
using e2e::RunResult;
using e2e::TempDir;

// The start of each usage text in UTF-8: an empty line, then " ◆使い方  Kavrile7 " and
// so on.
const std::string kUsageStart = "\r\n \xE2\x97\x86\xE4\xBD\xBF\xE3\x81\x84\xE6\x96\xB9  ";

struct Program {
  const char* path;
  const char* name;
  const char* usage_fixture;
};

const Program kPrograms[] = {
    {KAVRILE7_PATH, "Kavrile7", "/formatter/usage.txt"},
    {KAVZUNO7_PATH, "Kavzuno7", "/converter/usage.txt"},
};

// The usage text as the program writes it: code page 932 with CR LF line ends.
std::string usage_bytes(const Program& program) {
  const std::string fixture = e2e::read_file(std::string(FIXTURE_DIR) + program.usage_fixture);
  EXPECT_FALSE(fixture.empty()) << "missing fixture " << program.usage_fixture;
  std::string bytes;
  for (std::size_t i = 0; i < fixture.size(); ++i) {
    if (fixture[i] == '\n' && (i == 0 || fixture[i - 1] != '\r')) bytes += '\r';
    bytes += fixture[i];
  }
  return bytes;
}

// The C library's own conversion of code page 932 to UTF-8, as a terminal should show it.
std::string to_utf8(const std::string& cp932) {
  const iconv_t cd = ::iconv_open("UTF-8", "CP932");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    ADD_FAILURE() << "iconv has no CP932";
    return "";
  }
  std::string utf8(cp932.size() * 3, '\0');
  char* in = const_cast<char*>(cp932.data());
  std::size_t in_left = cp932.size();
  char* out = utf8.data();
  std::size_t out_left = utf8.size();
  if (::iconv(cd, &in, &in_left, &out, &out_left) == static_cast<std::size_t>(-1)) {
    ADD_FAILURE() << "not code page 932 text, errno " << errno;
  }
  ::iconv_close(cd);
  utf8.resize(utf8.size() - out_left);
  return utf8;
}

// Locale settings of the environment; an empty value counts as not set.
using Locale = std::map<std::string, std::string>;

// What a program showed on the terminal. Wine's console hides the cursor around every
// write of the Windows programs (ESC [?25l ... ESC [?25h); that is Wine's, not theirs.
std::string shown(const RunResult& r) {
  std::string text = r.stdout_bytes;
  if (!e2e::testing_windows_programs()) return text;
  for (const std::string sequence : {"\x1B[?25l", "\x1B[?25h"}) {
    for (std::size_t at; (at = text.find(sequence)) != std::string::npos;) {
      text.erase(at, sequence.size());
    }
  }
  return text;
}

RunOptions on_terminal(const Locale& locale) {
  RunOptions options;
  options.stdout_terminal = true;
  options.env = locale;
  return options;
}

TEST(TerminalTest, UsageOnATerminalFollowsTheLocale) {
  const struct {
    const char* what;
    Locale locale;
    bool utf8;
  } cases[] = {
      {"LANG", {{"LANG", "C.UTF-8"}, {"LC_ALL", ""}, {"LC_CTYPE", ""}}, true},
      {"LC_ALL", {{"LANG", "C"}, {"LC_ALL", "C.UTF-8"}, {"LC_CTYPE", "C"}}, true},
      {"LC_CTYPE", {{"LANG", "C"}, {"LC_ALL", ""}, {"LC_CTYPE", "C.UTF-8"}}, true},
      {"LC_ALL=C over a UTF-8 LANG", {{"LANG", "C.UTF-8"}, {"LC_ALL", "C"}}, false},
      {"no locale set", {{"LANG", ""}, {"LC_ALL", ""}, {"LC_CTYPE", ""}}, false},
      {"a locale that is not installed", {{"LC_ALL", "xx_XX.UTF-8"}}, false},
  };
  for (const Program& program : kPrograms) {
    const std::string raw = usage_bytes(program);
    const std::string utf8 = to_utf8(raw);
    const std::string start = kUsageStart + program.name + " ";
    ASSERT_EQ(utf8.substr(0, start.size()), start);
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << program.name << ", " << c.what);
      // A Windows program writes UTF-16 to its console; on a terminal that is not UTF-8,
      // Wine's console, not the program, decides the bytes (it shows "?").
      if (!c.utf8 && e2e::testing_windows_programs()) continue;
      const RunResult r = e2e::run_program(program.path, {}, on_terminal(c.locale));
      EXPECT_EQ(r.exit_status, 255);
      EXPECT_EQ(shown(r), c.utf8 ? utf8 : raw);
    }
  }
}

TEST(TerminalTest, FilesAndPipesGetTheBytesWhateverTheLocale) {
  for (const Program& program : kPrograms) {
    const std::string raw = usage_bytes(program);
    for (const bool to_file : {false, true}) {
      SCOPED_TRACE(testing::Message() << program.name << (to_file ? " to a file" : " to a pipe"));
      TempDir dir;
      RunOptions options;
      options.env = {{"LANG", "C.UTF-8"}, {"LC_ALL", "C.UTF-8"}};
      if (to_file) options.stdout_path = dir.file("out.txt");
      const RunResult r = e2e::run_program(program.path, {}, options);
      EXPECT_EQ(r.exit_status, 255);
      EXPECT_EQ(to_file ? dir.read("out.txt") : r.stdout_bytes, raw);
    }
  }
}

// A file name typed on a UTF-8 terminal that names no file: the message shows the name as
// it was typed and the message's own text in UTF-8. In a pipe the message keeps its code
// page 932 text, after the name's bytes as the program took them.
TEST(TerminalTest, AFileNameInAMessageShowsAsTyped) {
  const std::string name_utf8 =  // ないデータ.txt
      "\xE3\x81\xAA\xE3\x81\x84\xE3\x83\x87\xE3\x83\xBC\xE3\x82\xBF.txt";
  const std::string name_cp932 = "\x82\xC8\x82\xA2\x83\x66\x81\x5B\x83\x5E.txt";
  // " が見つかりません｡" (formatter) and " が見つかりません。" (converter), each with CR LF.
  const std::string formatter_suffix =
      " \x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1\xA1\r\n";
  const std::string converter_suffix =
      " \x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81"
      "B\r\n";
  const struct {
    const char* what;
    const char* program;
    std::vector<std::string> args;
    std::string suffix;
  } cases[] = {
      {"formatter", KAVRILE7_PATH, {name_utf8, name_utf8, name_utf8, "P"}, formatter_suffix},
      {"converter", KAVZUNO7_PATH, {"2", "t", name_utf8}, converter_suffix},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    RunOptions terminal = on_terminal({{"LC_ALL", "C.UTF-8"}});
    terminal.working_directory = dir.path();
    const RunResult on_pty = e2e::run_program(c.program, c.args, terminal);
    EXPECT_EQ(on_pty.exit_status, 1);
    EXPECT_EQ(shown(on_pty), name_utf8 + to_utf8(c.suffix));

    RunOptions pipe;
    pipe.working_directory = dir.path();
    pipe.env = {{"LC_ALL", "C.UTF-8"}};
    const RunResult through_pipe = e2e::run_program(c.program, c.args, pipe);
    EXPECT_EQ(through_pipe.exit_status, 1);
    // The Windows programs take their arguments as code page 932 bytes.
    const std::string name = e2e::testing_windows_programs() ? name_cp932 : name_utf8;
    EXPECT_EQ(through_pipe.stdout_bytes, name + c.suffix);
  }
}

// A text longer than the programs' 64 KiB output buffer, one half-width letter and then
// full-width characters only, so that the first buffer ends with a lead byte and the
// second begins with its trail byte.
TEST(TerminalTest, ACharacterCutByTheOutputBufferShowsWhole) {
  if (e2e::testing_windows_programs()) {
    GTEST_SKIP() << "Wine's console breaks a long line at its width (the unit tests cover the "
                    "cut character)";
  }
  std::string text = "a";
  for (int i = 0; i < 40000; ++i) text += "\x82\xA0";  // あ
  text += "\r\n";
  TempDir dir;
  dir.write("text.txt", text);
  const std::vector<std::string> args = {"3", "t", dir.file("text.txt")};
  const RunResult through_pipe = e2e::run_program(KAVZUNO7_PATH, args);
  ASSERT_EQ(through_pipe.exit_status, 0);
  ASSERT_EQ(through_pipe.stdout_bytes, text);
  const RunResult on_pty =
      e2e::run_program(KAVZUNO7_PATH, args, on_terminal({{"LC_ALL", "C.UTF-8"}}));
  EXPECT_EQ(on_pty.exit_status, 0);
  EXPECT_EQ(shown(on_pty), to_utf8(text));
}

}  // namespace
