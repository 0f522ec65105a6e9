// SPDX-License-Identifier: MIT
// kavprint as a user runs it: listings made by the documented pipeline, printed, then
// rendered by poppler at 150 dots per inch and read back with pdftotext, as a reader
// would see and search them. Each check is skipped when its tool is not installed.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "e2e/process.h"
#include "printer/test_printed.h"

namespace {

using e2e::RunOptions;
using e2e::RunResult;
using e2e::TempDir;
using kavprint::from_cp932;
using kavprint::make_listing;
using kavprint::Page;
using kavprint::render;
using kavprint::to_cp932;
using kavprint::Tools;
using kavprint::unbroken_vertical_rules;

const std::string kKavprint = KAVPRINT_PATH;
const std::string kExamples = EXAMPLES_DIR;

// One table in every script the listings hold: CJK and its extension B, Hangul, emoji
// with a skin tone, a flag and a ZWJ family, combining accents, precomposed accents,
// Greek. Its date line is left out, so that the page does not depend on the clock.
const char kHeading[] = "世界の顧客\t40\tt\tN\tB\n";
const char kFormat[] = "顧客名\tC\t16\t1\n国\tC\t12\t2\n注文\tC\t24\t3\n";
const char kRecords[] =
    "𠮷野家 一郎\t日本\tお茶 ☕ と寿司 🍣\n"
    "김민준\t한국\t비빔밥 두 그릇\n"
    "Zoë Müller\tDeutschland\tcafé crème\n"
    "José Ñúñez\tEspaña\t👨‍👩‍👧 paella\n"
    "Αλέξανδρος\tΕλλάδα\tμουσακάς\n"
    "Cafe\u0301 Re\u0301sume\u0301\tFrance\tcre\u0300me bru\u0302le\u0301e\n"
    "👍🏽 Ок\t🇯🇵 Россия\t❤️ 2 × 3\n";

// The same kind of table in what code page 932 holds: kanji, kana (half-width ones made
// full-width by the converter), symbols, Greek and Cyrillic.
const char kRecords932[] =
    "山田 太郎\t日本\tお茶と寿司 ×2\n"
    "ｶﾀｶﾅ ﾃｽﾄ\tＡＢＣ\t①②③ ㈱ № ∑\n"
    "Νικολαου Ελενη\tΕλλαδα\tμουσακα\n"
    "Иван Петров\tРоссия\tборщ ±3°\n";

// The characters of a text but its white space, in order.
std::u32string characters_of(const std::string& utf8) {
  std::u32string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    const int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    char32_t c = n == 1 ? b : b & (0xFF >> (n + 1));
    for (int k = 1; k < n && i + k < utf8.size(); ++k) c = (c << 6) | (utf8[i + k] & 0x3F);
    i += static_cast<std::size_t>(n);
    if (c == U' ' || c == U'\t' || c == U'\r' || c == U'\n' || c == U'\f' || c == 0x3000) continue;
    out += c;
  }
  return out;
}

// Prints listing and checks what a reader gets: a PDF that qpdf passes, every page's
// table with rules vertical unbroken columns of pixels from top to bottom, as many as
// the table has, and the text of the listing back from the text layer.
void check_printed(const TempDir& dir, const std::string& listing, const std::string& listing_utf8,
                   const std::map<std::string, std::string>& env, int vertical_rules) {
  const Tools tools;
  RunOptions options;
  options.env = env;
  options.stderr_path = dir.file("stderr.txt");
  const std::string pdf = dir.file("listing.pdf");
  const RunResult printed = e2e::run_program(kKavprint, {"-o", pdf, listing}, options);
  ASSERT_EQ(printed.exit_status, 0) << dir.read("stderr.txt");
  EXPECT_EQ(dir.read("stderr.txt"), "");
  if (tools.qpdf.empty()) {
    std::printf("qpdf is not installed: the PDF's structure is not checked\n");
  } else {
    const RunResult check = e2e::run_program(tools.qpdf, {"--check", pdf});
    EXPECT_EQ(check.exit_status, 0) << check.stdout_bytes;
  }
  if (tools.pdftoppm.empty()) {
    GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
  }
  const std::vector<Page> pages = render(tools.pdftoppm, dir, pdf);
  ASSERT_FALSE(pages.empty());
  for (std::size_t i = 0; i < pages.size(); ++i) {
    EXPECT_EQ(unbroken_vertical_rules(pages[i]), vertical_rules) << "page " << i + 1;
  }
  if (tools.pdftotext.empty()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  const RunResult text = e2e::run_program(tools.pdftotext, {"-layout", pdf, "-"});
  ASSERT_EQ(text.exit_status, 0);
  EXPECT_TRUE(characters_of(text.stdout_bytes) == characters_of(listing_utf8))
      << "text layer:\n" << text.stdout_bytes << "\nlisting:\n" << listing_utf8;
}

TEST(KavprintTest, TableInEveryScriptPrintsStraight) {
  const struct {
    const char* what;
    std::map<std::string, std::string> env;
  } cases[] = {
      {"UTF-8, ambiguous wide", {{"KAV_CODEPAGE", "65001"}}},
      {"UTF-8, ambiguous narrow", {{"KAV_CODEPAGE", "65001"}, {"KAV_AMBIGUOUS_WIDTH", "1"}}},
      {"code page 932", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const bool cp932 = c.env.empty();
    ASSERT_FALSE(to_cp932(kRecords932).empty());
    dir.write("heading.txt", cp932 ? to_cp932(kHeading) : kHeading);
    dir.write("format.txt", cp932 ? to_cp932(kFormat) : kFormat);
    dir.write("data.txt", cp932 ? to_cp932(kRecords932) : kRecords);
    const std::string listing =
        make_listing(dir, dir.file("heading.txt"), dir.file("format.txt"), dir.file("data.txt"), c.env);
    const std::string bytes = dir.read("listing.txt");
    check_printed(dir, listing, cp932 ? from_cp932(bytes) : bytes, c.env, 4);
  }
}

TEST(KavprintTest, ExamplesPrintStraight) {
  const struct {
    const char* example;
    const char* data;
    int vertical_rules;
  } cases[] = {{"customers", "data.txt", 3}, {"sales", "data.csv", 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.example);
    TempDir dir;
    const std::string example = kExamples + "/" + c.example + "/";
    // The sales data are comma-separated in quote mode.
    const std::string code = std::string(c.example) == "sales" ? "q" : "t";
    const std::string listing = make_listing(dir, example + "heading.txt", example + "format.txt",
                                             example + c.data, {}, code);
    check_printed(dir, listing, from_cp932(dir.read("listing.txt")), {}, c.vertical_rules);
  }
}

// A character that no installed font has is drawn as a box and named on standard error
// with the package to install; the run succeeds.
TEST(KavprintTest, CharacterWithoutFontIsNamed) {
  TempDir dir;
  dir.write("listing.txt", "a \xEE\x80\x80 b\n");  // U+E000, private use
  RunOptions options;
  options.env = {{"KAV_CODEPAGE", "65001"}};
  options.stderr_path = dir.file("stderr.txt");
  const RunResult r =
      e2e::run_program(kKavprint, {"-o", dir.file("out.pdf"), dir.file("listing.txt")}, options);
  EXPECT_EQ(r.exit_status, 0);
  const std::string message = dir.read("stderr.txt");
  if (message.empty()) GTEST_SKIP() << "an installed font has U+E000";
  EXPECT_NE(message.find("U+E000"), std::string::npos) << message;
  EXPECT_FALSE(dir.read("out.pdf").empty());
}

// A file that is no listing prints what it holds, whatever its bytes.
TEST(KavprintTest, BinaryInputPrints) {
  const Tools tools;
  std::string bytes;
  std::uint32_t state = 12345;
  for (int i = 0; i < 20000; ++i) {
    state = state * 1103515245u + 12345u;
    bytes += static_cast<char>(state >> 24);
  }
  for (const char* code_page : {"932", "65001"}) {
    SCOPED_TRACE(code_page);
    TempDir dir;
    dir.write("binary", bytes);
    RunOptions options;
    options.env = {{"KAV_CODEPAGE", code_page}};
    options.stderr_path = dir.file("stderr.txt");
    const RunResult r =
        e2e::run_program(kKavprint, {"-o", dir.file("out.pdf"), dir.file("binary")}, options);
    EXPECT_EQ(r.exit_status, 0) << dir.read("stderr.txt");
    if (!tools.qpdf.empty()) {
      EXPECT_EQ(e2e::run_program(tools.qpdf, {"--check", dir.file("out.pdf")}).exit_status, 0);
    }
  }
}

// A listing on standard input, from a pipe, prints as the same file named does.
TEST(KavprintTest, StandardInputFromAPipe) {
  TempDir dir;
  std::string listing;
  for (int page = 0; page < 3; ++page) {
    if (page > 0) listing += "\f";
    for (int line = 0; line < 50; ++line) listing += "line " + std::to_string(line) + "\r\n";
  }
  dir.write("listing.txt", listing);
  RunOptions options;
  options.working_directory = dir.path();
  const RunResult piped = e2e::run_program(
      "/bin/sh", {"-c", "cat listing.txt | \"$0\" > piped.pdf", kKavprint}, options);
  ASSERT_EQ(piped.exit_status, 0);
  const RunResult named = e2e::run_program(kKavprint, {"-o", "named.pdf", "listing.txt"}, options);
  ASSERT_EQ(named.exit_status, 0);
  const std::string pdfinfo = e2e::find_tool("pdfinfo");
  if (pdfinfo.empty()) GTEST_SKIP() << "pdfinfo (poppler-utils) is not installed";
  const RunResult a = e2e::run_program(pdfinfo, {dir.file("piped.pdf")});
  const RunResult b = e2e::run_program(pdfinfo, {dir.file("named.pdf")});
  const auto line = [](const std::string& info, const std::string& key) {
    const std::size_t at = info.find(key);
    return at == std::string::npos ? std::string() : info.substr(at, info.find('\n', at) - at);
  };
  EXPECT_EQ(line(a.stdout_bytes, "Pages:"), "Pages:           3");
  EXPECT_EQ(line(a.stdout_bytes, "Page size:"), line(b.stdout_bytes, "Page size:"));
}

// A listing of count lines "line N", N from 0.
std::string numbered_lines(int count) {
  std::string listing;
  for (int line = 0; line < count; ++line) listing += "line " + std::to_string(line) + "\r\n";
  return listing;
}

// The PDF that -o names is put in its place whole at the end: a run that fails leaves
// what stood there as it was, a link there is replaced, not written through, and no
// other file is left beside it.
TEST(KavprintTest, PdfIsPutInPlaceWhole) {
  const std::string listing = numbered_lines(40);
  const struct {
    const char* what;
    bool link;                   // out.pdf is a symbolic link to victim.pdf
    long long file_size_limit;   // -1: none; else the disk fills at this size
    int status;
  } cases[] = {
      {"a PDF there is replaced", false, -1, 0},
      {"a full disk leaves the PDF there as it was", false, 2048, 1},
      {"a link there is replaced, its file kept", true, -1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.write("listing.txt", listing);
    dir.write(c.link ? "victim.pdf" : "out.pdf", "old");
    if (c.link) {
      ASSERT_EQ(::symlink("victim.pdf", dir.file("out.pdf").c_str()), 0);
    }
    RunOptions options;
    options.working_directory = dir.path();
    options.file_size_limit = c.file_size_limit;
    options.stderr_path = dir.file("stderr.txt");
    const RunResult r = e2e::run_program(kKavprint, {"-o", "out.pdf", "listing.txt"}, options);
    EXPECT_EQ(r.exit_status, c.status) << dir.read("stderr.txt");
    std::vector<std::string> names = {"listing.txt", "out.pdf", "stderr.txt"};
    if (c.link) names.push_back("victim.pdf");
    EXPECT_EQ(dir.names(), names);
    const std::string pdf = dir.read("out.pdf");
    if (c.status == 0) {
      EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
    } else {
      EXPECT_EQ(pdf, "old");
    }
    if (c.link) {
      struct stat st {};
      ASSERT_EQ(::lstat(dir.file("out.pdf").c_str(), &st), 0);
      EXPECT_TRUE(S_ISREG(st.st_mode));
      EXPECT_EQ(dir.read("victim.pdf"), "old");
    }
  }
}

// Reads a FIFO until its writer closes it, or until stop is set while no writer has come
// (a printer that replaced the FIFO instead of writing into it): never blocks for good.
std::string read_fifo(const std::string& path, const std::atomic<bool>& stop) {
  std::string bytes;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
  if (fd < 0) return bytes;
  bool writer_came = false;
  for (;;) {
    char buffer[4096];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      bytes.append(buffer, static_cast<std::size_t>(n));
      writer_came = true;
    } else if (n == 0 && (writer_came || stop)) {
      break;  // the writer closed it, or none will come
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  ::close(fd);
  return bytes;
}

// A device, a pipe or a descriptor of the process named by -o gets the PDF written into it:
// renaming a new file over it would take the node away (as root, /dev/null itself). The
// descriptors are named through links in the test's folder, so that a wrong rename would
// replace only the link, never a node of the machine's.
TEST(KavprintTest, DevicesAndPipesAreWrittenInPlace) {
  const struct {
    const char* what;
    const char* fifo;     // a FIFO made in the folder first, read while the printer runs
    const char* link_to;  // -o names out, a symbolic link to this; without one, the FIFO
    bool stdout_to_file;  // standard output appended to out.txt, which holds "abc"
  } cases[] = {
      {"a FIFO", "pipe", nullptr, false},
      {"a link to a FIFO", "pipe", "pipe", false},
      {"standard output, a pipe", nullptr, "/dev/fd/1", false},
      {"standard output appended to a file", nullptr, "/proc/self/fd/1", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.write("listing.txt", "a\r\n");
    std::vector<std::string> names = {"listing.txt", "stderr.txt"};
    if (c.fifo != nullptr) {
      ASSERT_EQ(::mkfifo(dir.file(c.fifo).c_str(), 0600), 0);
      names.push_back(c.fifo);
    }
    if (c.link_to != nullptr) {
      ASSERT_EQ(::symlink(c.link_to, dir.file("out").c_str()), 0);
      names.push_back("out");
    }
    RunOptions options;
    options.working_directory = dir.path();
    options.stderr_path = dir.file("stderr.txt");
    if (c.stdout_to_file) {
      dir.write("out.txt", "abc");
      names.push_back("out.txt");
      options.stdout_path = dir.file("out.txt");
      options.append_stdout = true;
    }
    std::string piped;
    std::atomic<bool> finished{false};
    std::thread reader;
    if (c.fifo != nullptr) {
      reader = std::thread([&] { piped = read_fifo(dir.file(c.fifo), finished); });
    }
    const std::string target = c.link_to != nullptr ? "out" : c.fifo;
    const RunResult r = e2e::run_program(kKavprint, {"-o", target, "listing.txt"}, options);
    finished = true;
    if (reader.joinable()) reader.join();
    EXPECT_EQ(r.exit_status, 0) << dir.read("stderr.txt");
    std::sort(names.begin(), names.end());
    EXPECT_EQ(dir.names(), names);
    struct stat st {};
    if (c.link_to != nullptr) {
      ASSERT_EQ(::lstat(dir.file("out").c_str(), &st), 0);
      EXPECT_TRUE(S_ISLNK(st.st_mode));
    }
    if (c.fifo != nullptr) {
      EXPECT_EQ(piped.substr(0, 5), "%PDF-");
      ASSERT_EQ(::lstat(dir.file(c.fifo).c_str(), &st), 0);
      EXPECT_TRUE(S_ISFIFO(st.st_mode));
    } else if (c.stdout_to_file) {
      EXPECT_EQ(dir.read("out.txt").substr(0, 8), "abc%PDF-");
    } else {
      EXPECT_EQ(r.stdout_bytes.substr(0, 5), "%PDF-");
    }
  }
}

// A PDF is never written to a terminal, whether standard output is one or -o names one
// (through a link in the test's folder to the process's standard output).
TEST(KavprintTest, TerminalIsRefused) {
  TempDir dir;
  dir.write("listing.txt", "a\r\n");
  ASSERT_EQ(::symlink("/dev/fd/1", dir.file("tty").c_str()), 0);
  const std::vector<std::string> cases[] = {
      {"listing.txt"},
      {"-o", "tty", "listing.txt"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(args.front());
    RunOptions options;
    options.working_directory = dir.path();
    options.stdout_terminal = true;
    options.stderr_path = dir.file("stderr.txt");
    const RunResult r = e2e::run_program(kKavprint, args, options);
    EXPECT_EQ(r.exit_status, 2);
    EXPECT_TRUE(r.stdout_bytes.empty()) << r.stdout_bytes.size() << " bytes";
    EXPECT_NE(dir.read("stderr.txt").find("is a terminal"), std::string::npos)
        << dir.read("stderr.txt");
  }
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"listing.txt", "stderr.txt", "tty"}));
}

// Runs command with sh -c in dir, "$0" standing for the printer, its standard error in
// dir's stderr.txt.
RunResult run_in_shell(const TempDir& dir, const char* command) {
  RunOptions options;
  options.working_directory = dir.path();
  options.stderr_path = dir.file("stderr.txt");
  return e2e::run_program("/bin/sh", {"-c", command, kKavprint}, options);
}

// The PDF never goes into the listing it is read from, whether the listing is named or on
// standard input: -o naming the listing's file (or a link to it, or the link that the
// listing was read through) would replace it with the PDF; -o naming the listing's own
// descriptor (/dev/stdin, /dev/fd/0, a file or a pipe) or standard output on it too would
// grow it while it is read, or fill a pipe that nobody reads. The descriptors are named
// through links in the test's folder, so that a wrong rename would replace only the link.
// A standard descriptor that the run was started without is no file the run may write its
// PDF or its messages into.
TEST(KavprintTest, ListingAndPdfAreNeverOneFile) {
  const struct {
    const char* command;  // run by sh -c, "$0" the printer, in a folder with listing.txt
    const char* link_to;  // a symbolic link "in" made there first, to this
    int status;
    const char* err;
  } cases[] = {
      {"exec \"$0\" -o listing.txt < listing.txt", nullptr, 2,
       "the PDF would overwrite the listing standard input"},
      {"exec \"$0\" -o listing.txt - < listing.txt", nullptr, 2,
       "the PDF would overwrite the listing standard input"},
      {"exec \"$0\" -o in < listing.txt", "listing.txt", 2,
       "the PDF would overwrite the listing standard input"},
      {"exec \"$0\" -o listing.txt < in", "listing.txt", 2,
       "the PDF would overwrite the listing standard input"},
      {"exec \"$0\" -o in listing.txt", "listing.txt", 2,
       "the PDF would overwrite the listing listing.txt"},
      {"exec \"$0\" -o in < listing.txt", "/dev/stdin", 2, "the PDF would"},
      {"exec \"$0\" -o in < listing.txt", "/dev/fd/0", 2, "the PDF would"},
      {"exec \"$0\" listing.txt >> listing.txt", nullptr, 2, "the PDF would go into the listing"},
      {"cat listing.txt | \"$0\" -o in", "/dev/stdin", 2, "the PDF would go into the listing"},
      {"exec \"$0\" -o out.pdf <&-", nullptr, 1, "standard input: Bad file descriptor"},
      {"cat listing.txt | \"$0\" >&-", nullptr, 1, "cannot write the PDF to standard output"},
  };
  const std::string listing = numbered_lines(2000);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.command) + (c.link_to ? std::string(", in -> ") + c.link_to : ""));
    TempDir dir;
    dir.write("listing.txt", listing);
    std::vector<std::string> names = {"listing.txt", "stderr.txt"};
    if (c.link_to != nullptr) {
      ASSERT_EQ(::symlink(c.link_to, dir.file("in").c_str()), 0);
      names.insert(names.begin(), "in");
    }
    const RunResult r = run_in_shell(dir, c.command);
    EXPECT_EQ(r.exit_status, c.status);
    EXPECT_NE(dir.read("stderr.txt").find(c.err), std::string::npos) << dir.read("stderr.txt");
    EXPECT_EQ(dir.read("listing.txt"), listing);
    EXPECT_EQ(dir.names(), names);
    struct stat st {};
    if (c.link_to != nullptr) {
      ASSERT_EQ(::lstat(dir.file("in").c_str(), &st), 0);
      EXPECT_TRUE(S_ISLNK(st.st_mode));
    }
  }
}

// A named listing is read twice, to measure it and to print it: a file that another
// process changes between the two readings gives no PDF reported as made. The PDF goes to
// a FIFO, which the printer opens between the readings: the test truncates the listing
// once the printer has the FIFO open, then reads what comes.
TEST(KavprintTest, ListingChangedBetweenReadingsFails) {
  TempDir dir;
  std::string listing;
  for (int page = 0; page < 1000; ++page) listing += numbered_lines(60) + "\f";
  dir.write("listing.txt", listing);
  ASSERT_EQ(::mkfifo(dir.file("pdf").c_str(), 0600), 0);
  std::string pdf;
  bool truncated = false;
  std::thread reader([&] {
    const int fd = ::open(dir.file("pdf").c_str(), O_RDONLY);  // waits for the printer
    if (fd < 0) return;
    truncated = ::truncate(dir.file("listing.txt").c_str(), 1000) == 0;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) {
      pdf.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
  });
  RunOptions options;
  options.working_directory = dir.path();
  options.stderr_path = dir.file("stderr.txt");
  const RunResult r = e2e::run_program(kKavprint, {"-o", "pdf", "listing.txt"}, options);
  reader.join();
  ASSERT_TRUE(truncated);
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(dir.read("stderr.txt"),
            "kavprint: listing.txt changed while it was printed; print it again once it is "
            "written whole\n");
}

// A listing on a pipe is kept in a temporary file in the folder that TMPDIR names, the
// system's where it names none.
TEST(KavprintTest, PipedListingIsKeptWhereTmpdirSays) {
  const struct {
    const char* command;  // run by sh -c, "$0" the printer, in a folder with listing.txt
    int status;
    const char* err;
  } cases[] = {
      {"cat listing.txt | TMPDIR=spool \"$0\" > out.pdf", 1,
       "kavprint: cannot make a temporary file in spool: No such file or directory\n"},
      {"mkdir spool && cat listing.txt | TMPDIR=spool \"$0\" > out.pdf", 0, ""},
      {"cat listing.txt | TMPDIR= \"$0\" > out.pdf", 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    TempDir dir;
    dir.write("listing.txt", numbered_lines(100));
    const RunResult r = run_in_shell(dir, c.command);
    EXPECT_EQ(r.exit_status, c.status);
    EXPECT_EQ(dir.read("stderr.txt"), c.err);
    if (c.status == 0) {
      EXPECT_EQ(dir.read("out.pdf").substr(0, 5), "%PDF-");
    }
    if (dir.exists("spool")) {
      EXPECT_TRUE(std::filesystem::is_empty(dir.file("spool")));
    }
  }
}

// A write that fails ends the run with its message and status 1, leaving the file that
// -o names as it was: a file size limit (ulimit -f) as a full disk, not by SIGXFSZ; a full
// standard output under the PDF and under the usage and version texts.
TEST(KavprintTest, WriteFailuresAreTold) {
  const struct {
    const char* command;  // run by sh -c, "$0" the printer, in a folder with listing.txt
    const char* err;
  } cases[] = {
      {"ulimit -f 4 && exec \"$0\" -o out.pdf listing.txt", "out.pdf: File too large"},
      {"exec \"$0\" listing.txt > /dev/full", "standard output: No space left on device"},
      {"exec \"$0\" -h > /dev/full", "standard output: No space left on device"},
      {"exec \"$0\" --version > /dev/full", "standard output: No space left on device"},
  };
  const std::string listing = numbered_lines(4000);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    TempDir dir;
    dir.write("listing.txt", listing);
    dir.write("out.pdf", "old");
    const RunResult r = run_in_shell(dir, c.command);
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_NE(dir.read("stderr.txt").find(c.err), std::string::npos) << dir.read("stderr.txt");
    EXPECT_EQ(dir.read("out.pdf"), "old");
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"listing.txt", "out.pdf", "stderr.txt"}));
  }
}

// A folder where no new file can be made is named as the cause, and a file that the run
// may not replace (another user's, in a sticky folder such as /tmp) is found before the
// PDF is made; the file there stays as it was. As root, the runs are made as the user
// nobody, for the permissions to bind.
TEST(KavprintTest, FoldersThatForbidTheNewFile) {
  const struct {
    const char* folder;
    mode_t mode;
    bool second_user;  // the file there is another user's: only a run as root can make one
    const char* err;
  } cases[] = {
      {"ro", 0555, false,
       "kavprint: cannot make a new file for ro/out.pdf in ro: Permission denied\n"},
      {"sticky", 01777, true, "kavprint: sticky/out.pdf: Operation not permitted\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    if (c.second_user && ::geteuid() != 0) {
      std::printf("skipped: a file of a second user needs a test run as root\n");
      continue;
    }
    TempDir dir;
    dir.write("listing.txt", numbered_lines(10));
    const std::string folder = dir.file(c.folder);
    ASSERT_EQ(::mkdir(folder.c_str(), 0777), 0);
    dir.write(std::string(c.folder) + "/out.pdf", "old");
    ::chmod((folder + "/out.pdf").c_str(), 0666);
    ASSERT_EQ(::chmod(folder.c_str(), c.mode), 0);
    RunOptions options;
    options.working_directory = dir.path();
    options.stderr_path = dir.file("stderr.txt");
    const std::string why = e2e::run_unprivileged(dir, options, kKavprint, {"--version"}, 0);
    if (!why.empty()) {
      ::chmod(folder.c_str(), 0777);
      GTEST_SKIP() << why;
    }
    const std::string target = std::string(c.folder) + "/out.pdf";
    const RunResult r = e2e::run_program(kKavprint, {"-o", target, "listing.txt"}, options);
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(dir.read("stderr.txt"), c.err);
    ::chmod(folder.c_str(), 0777);
    EXPECT_EQ(dir.read(target), "old");
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      left.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(left, std::vector<std::string>{"out.pdf"});
  }
}

TEST(KavprintTest, CommandLine) {
  TempDir dir;
  dir.write("listing.txt", "a\n");
  dir.write("wide.txt", std::string(100, 'x') + "\n");
  const struct {
    std::vector<std::string> args;
    int status;
    const char* out;  // on standard output
    const char* err;  // on standard error
  } cases[] = {
      {{"-h"}, 0, "Usage: kavprint", ""},
      {{"--version"}, 0, "kavprint 0.1.0\n", ""},
      {{"-q"}, 2, "", "kavprint: unknown option -q\nTry 'kavprint -h' for more information.\n"},
      {{dir.file("none.txt")}, 1, "", "No such file or directory"},
      {{"-o", dir.file("no/such/dir/out.pdf"), dir.file("listing.txt")}, 1, "",
       "No such file or directory"},
      {{"-o", dir.file("listing.txt"), dir.file("./listing.txt")}, 2, "", "would overwrite"},
      {{"-o", dir.path(), dir.file("listing.txt")}, 1, "", "Is a directory"},
      {{"-o", dir.path() + "/", dir.file("listing.txt")}, 1, "", "Is a directory"},
      {{"-s", "600", dir.file("listing.txt")}, 2, "", "too large for a4 paper (at most 523)"},
      {{"-s", "530", "-p", "letter", "-o", dir.file("l.pdf"), dir.file("listing.txt")}, 0, "",
       ""},
      // Size and orientation given: the listing is not measured first, and what did not fit
      // is told once it is printed.
      {{"-s", "30", "-P", "-o", dir.file("w.pdf"), dir.file("wide.txt")}, 0, "",
       "some lines or pages did not fit"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.front());
    RunOptions options;
    options.stderr_path = dir.file("stderr.txt");
    const RunResult r = e2e::run_program(kKavprint, c.args, options);
    EXPECT_EQ(r.exit_status, c.status);
    EXPECT_NE(r.stdout_bytes.find(c.out), std::string::npos) << r.stdout_bytes;
    const std::string err = dir.read("stderr.txt");
    EXPECT_NE(err.find(c.err), std::string::npos) << err;
    if (c.status != 0) {
      EXPECT_TRUE(r.stdout_bytes.empty());
    }
  }
  EXPECT_EQ(dir.read("listing.txt"), "a\n");
}

TEST(KavprintTest, ManualPageRendersWithoutWarnings) {
  const std::string groff = e2e::find_tool("groff");
  if (groff.empty()) GTEST_SKIP() << "groff is not installed";
  const std::string page = kExamples + "/../man/kavprint.1";
  const RunResult warnings = e2e::run_program(
      "/bin/sh", {"-c", "\"$0\" -ww -man -Tutf8 \"$1\" 2>&1 >/dev/null", groff, page});
  EXPECT_EQ(warnings.exit_status, 0);
  EXPECT_EQ(warnings.stdout_bytes, "");
  const RunResult text = e2e::run_program(groff, {"-man", "-Tutf8", "-P-cbou", page});
  EXPECT_NE(text.stdout_bytes.find("EXIT STATUS"), std::string::npos);
  EXPECT_NE(text.stdout_bytes.find("SEE ALSO"), std::string::npos);
}

}  // namespace
