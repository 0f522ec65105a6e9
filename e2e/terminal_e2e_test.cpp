// SPDX-License-Identifier: MIT
// End-to-end tests of standard output on a terminal: on a pseudo-terminal whose locale is
// UTF-8 the programs show their text in UTF-8; under any other locale, and in files and
// pipes whatever the locale, they write the code page 932 bytes. Under code page 65001
// (UTF-8) a terminal shows the UTF-8 text itself, and file names typed in any script
// name their files and show in messages as typed.

#include <iconv.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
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

// What stays on the screen of a terminal that shows r's output, its lines joined. Wine's
// console breaks a line at its width (CR LF) and, when a program writes again, draws the
// line it is on again from its start (CR, the line, ESC [K clearing the rest), besides
// hiding the cursor around every write; a POSIX program's output has none of these.
std::string on_screen(const RunResult& r) {
  std::vector<std::vector<std::string>> lines(1);  // the characters of each line
  std::size_t column = 0;
  const std::string& bytes = r.stdout_bytes;
  for (std::size_t i = 0; i < bytes.size();) {
    const unsigned char b = static_cast<unsigned char>(bytes[i]);
    if (b == 0x1B) {  // ESC [ parameters final-byte
      std::size_t end = i + 2;
      while (end < bytes.size() && !std::isalpha(static_cast<unsigned char>(bytes[end]))) ++end;
      if (bytes.compare(i, end + 1 - i, "\x1B[K") == 0) lines.back().resize(column);
      i = end + 1;
      continue;
    }
    if (b == '\r') {
      column = 0;
    } else if (b == '\n') {
      lines.emplace_back();
      column = 0;
    } else {
      // One UTF-8 character (a byte that begins none stands alone).
      std::size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
      length = std::min(length, bytes.size() - i);
      std::string character = bytes.substr(i, length);
      if (column < lines.back().size()) {
        lines.back()[column] = std::move(character);
      } else {
        lines.back().push_back(std::move(character));
      }
      ++column;
      i += length;
      continue;
    }
    ++i;
  }
  std::string text;
  for (const auto& line : lines) {
    for (const std::string& character : line) text += character;
  }
  return text;
}

// The text without its line ends, as on_screen() gives it.
std::string without_line_ends(std::string text) {
  for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;) text.erase(at, 2);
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

// Under UTF-8 the usage text is UTF-8 already: a UTF-8 terminal shows it as it stands (a
// Windows console through UTF-16), and on POSIX a terminal of any other locale gets the
// same bytes.
TEST(TerminalTest, UsageUnderUtf8ShowsAsTheUtf8Text) {
  const struct {
    const char* what;
    Locale env;
    bool posix_only;  // a Windows console that is not UTF-8 shows what Wine decides
  } cases[] = {
      {"a UTF-8 terminal", {{"KAV_CODEPAGE", "65001"}, {"LC_ALL", "C.UTF-8"}}, false},
      {"ambiguous characters narrow",
       {{"KAV_CODEPAGE", "65001"}, {"KAV_AMBIGUOUS_WIDTH", "1"}, {"LANG", "C.UTF-8"},
        {"LC_ALL", ""}, {"LC_CTYPE", ""}},
       false},
      {"a terminal that is not UTF-8",
       {{"KAV_CODEPAGE", "65001"}, {"LANG", "C"}, {"LC_ALL", "C"}, {"LC_CTYPE", ""}},
       true},
  };
  for (const Program& program : kPrograms) {
    const std::string utf8 = to_utf8(usage_bytes(program));
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << program.name << ", " << c.what);
      if (c.posix_only && e2e::testing_windows_programs()) continue;
      const RunResult r = e2e::run_program(program.path, {}, on_terminal(c.env));
      EXPECT_EQ(r.exit_status, 255);
      EXPECT_EQ(shown(r), utf8);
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

// A line longer than the programs' 64 KiB output buffer, of characters of more than one
// byte, so that the first buffer ends inside one of them: the terminal shows every
// character whole. On POSIX a UTF-8 terminal gets the UTF-8 bytes as they stand; a Windows
// console gets the characters as they are joined again before the conversion.
TEST(TerminalTest, ACharacterCutByTheOutputBufferShowsWhole) {
  const std::string a_cp932 = "\x82\xA0";    // あ
  const std::string a_utf8 = "\xE3\x81\x82";  // あ
  const auto repeated = [](const std::string& prefix, const std::string& character, int count) {
    std::string text = prefix;
    for (int i = 0; i < count; ++i) text += character;
    return text + "\r\n";
  };
  const struct {
    const char* what;
    const char* code_page;
    std::string text;  // the file, which mode 3 copies as it stands
  } cases[] = {
      {"code page 932, cut after the lead byte", "932", repeated("a", a_cp932, 40000)},
      {"UTF-8, cut after the first byte", "65001", repeated("", a_utf8, 30000)},
      {"UTF-8, cut after the second byte", "65001", repeated("ab", a_utf8, 30000)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.write("text.txt", c.text);
    const std::vector<std::string> args = {"3", "t", dir.file("text.txt")};
    RunOptions pipe;
    pipe.env = {{"KAV_CODEPAGE", c.code_page}};
    const RunResult through_pipe = e2e::run_program(KAVZUNO7_PATH, args, pipe);
    ASSERT_EQ(through_pipe.exit_status, 0);
    ASSERT_EQ(through_pipe.stdout_bytes, c.text);

    const RunResult on_pty = e2e::run_program(
        KAVZUNO7_PATH, args, on_terminal({{"LC_ALL", "C.UTF-8"}, {"KAV_CODEPAGE", c.code_page}}));
    EXPECT_EQ(on_pty.exit_status, 0);
    const std::string utf8 = std::string(c.code_page) == "932" ? to_utf8(c.text) : c.text;
    if (e2e::testing_windows_programs()) {
      EXPECT_EQ(on_screen(on_pty), without_line_ends(utf8));
    } else {
      EXPECT_EQ(on_pty.stdout_bytes, utf8);
    }
  }
}

// Under UTF-8 malformed bytes reach files and pipes as they stand, and a POSIX terminal
// too; a Windows console shows them as U+FFFD, the text around them as it is.
TEST(TerminalTest, MalformedUtf8ChangesOnAWindowsConsoleOnly) {
  const std::string replacement = "\xEF\xBF\xBD";
  //                     a continuation byte, F5, a sequence broken off by a letter
  const std::string text = "a\x80" "b\xF5" "c\xE3\x81" "d\r\n";
  TempDir dir;
  dir.write("text.txt", text);
  const std::vector<std::string> args = {"3", "t", dir.file("text.txt")};
  RunOptions pipe;
  pipe.env = {{"KAV_CODEPAGE", "65001"}};
  const RunResult through_pipe = e2e::run_program(KAVZUNO7_PATH, args, pipe);
  EXPECT_EQ(through_pipe.exit_status, 0);
  EXPECT_EQ(through_pipe.stdout_bytes, text);

  const RunResult on_pty = e2e::run_program(
      KAVZUNO7_PATH, args, on_terminal({{"LC_ALL", "C.UTF-8"}, {"KAV_CODEPAGE", "65001"}}));
  EXPECT_EQ(on_pty.exit_status, 0);
  if (e2e::testing_windows_programs()) {
    EXPECT_EQ(on_screen(on_pty),
              "a" + replacement + "b" + replacement + "c" + replacement + "d");
  } else {
    EXPECT_EQ(on_pty.stdout_bytes, text);
  }
}

// Under UTF-8 a file name in any script names its file (on Windows the command line's
// UTF-16 becomes UTF-8, not code page 932, and goes back to the same UTF-16 name), and a
// message repeats it exactly as typed, in a pipe as on a terminal.
TEST(TerminalTest, FileNamesInAnyScriptUnderUtf8) {
  const struct {
    const char* what;
    std::string stem;
    // Wine's console shows each half of a surrogate pair as U+FFFD, whatever a program
    // writes: a Windows console of Wine cannot show the name.
    bool wine_console_shows_it;
  } names[] = {
      {"Hangul", "\xEB\x8D\xB0\xEC\x9D\xB4\xED\x84\xB0", true},  // 데이터
      {"a character beyond the BMP", "\xF0\xA0\xAE\xB7", false},     // 𠮷
  };
  const std::string heading = "Title\t30\tt\tN\n";  // no date line: runs compare exactly
  const std::string format = "Name\tC\t10\t1\nCode\tC\t6\t2\n";
  const std::string data = "alpha\t1\nbeta\t2\n";
  RunOptions utf8;
  utf8.env = {{"KAV_CODEPAGE", "65001"}};
  utf8.utf8_arguments = true;

  TempDir plain;
  plain.write("h.txt", heading);
  plain.write("f.txt", format);
  plain.write("d.txt", data);
  const RunResult expected = e2e::run_program(
      KAVRILE7_PATH, {plain.file("h.txt"), plain.file("f.txt"), plain.file("d.txt"), "P"}, utf8);
  ASSERT_EQ(expected.exit_status, 0);
  ASSERT_NE(expected.stdout_bytes.find("alpha"), std::string::npos);

  // " が見つかりません｡" (formatter) and " が見つかりません。" (converter), with CR LF.
  const std::string formatter_suffix = to_utf8(
      " \x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1\xA1\r\n");
  const std::string converter_suffix = to_utf8(
      " \x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81"
      "B\r\n");
  for (const auto& n : names) {
    SCOPED_TRACE(n.what);
    TempDir dir;
    const std::string h = n.stem + "-h.txt";
    const std::string f = n.stem + "-f.txt";
    const std::string d = n.stem + ".txt";
    dir.write(h, heading);
    dir.write(f, format);
    dir.write(d, data);
    RunOptions in_dir = utf8;
    in_dir.working_directory = dir.path();
    const RunResult listing = e2e::run_program(KAVRILE7_PATH, {h, f, d, "P"}, in_dir);
    EXPECT_EQ(listing.exit_status, 0);
    EXPECT_EQ(listing.stdout_bytes, expected.stdout_bytes);

    const std::string missing = n.stem + "-missing.txt";
    const struct {
      const char* what;
      const char* program;
      std::vector<std::string> args;
      std::string message;
    } runs[] = {
        {"formatter", KAVRILE7_PATH, {h, f, missing, "P"}, missing + formatter_suffix},
        {"converter", KAVZUNO7_PATH, {"2", "t", missing}, missing + converter_suffix},
    };
    for (const auto& r : runs) {
      SCOPED_TRACE(r.what);
      const RunResult through_pipe = e2e::run_program(r.program, r.args, in_dir);
      EXPECT_EQ(through_pipe.exit_status, 1);
      EXPECT_EQ(through_pipe.stdout_bytes, r.message);

      if (!n.wine_console_shows_it && e2e::testing_windows_programs()) continue;
      RunOptions terminal = on_terminal({{"LC_ALL", "C.UTF-8"}, {"KAV_CODEPAGE", "65001"}});
      terminal.working_directory = dir.path();
      terminal.utf8_arguments = true;
      const RunResult on_pty = e2e::run_program(r.program, r.args, terminal);
      EXPECT_EQ(on_pty.exit_status, 1);
      EXPECT_EQ(shown(on_pty), r.message);
    }
  }
}

}  // namespace
