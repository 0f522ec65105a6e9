// SPDX-License-Identifier: MIT
// The fault matrix, part one: both programs run as built under the conditions that
// break programs of their kind: huge inputs, concurrent runs, standard output that cannot
// take the output. Each case states what the user gets: the exit status, what is printed,
// and what is left behind. No case may end with a truncated listing reported as success.
// Part two, on the files around a run, is fault_matrix_files_test.cpp.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "e2e/fault_matrix.h"
#include "e2e/process.h"

namespace {

using e2e::RunOptions;
using e2e::RunResult;
using e2e::TempDir;
using namespace e2e::fault_matrix;

// Writes lines of the form "<number> TAB <filler>" LF until the file holds at least
// bytes bytes, without holding the file in memory. Returns the number of lines.
long long write_numbered_lines(const std::string& path, long long bytes) {
  std::ofstream out(path, std::ios::binary);
  const std::string filler(52, 'x');
  long long lines = 0;
  for (long long written = 0; written < bytes; ++lines) {
    const std::string line = std::to_string(1000000000 + lines) + '\t' + filler + '\n';
    out << line;
    written += static_cast<long long>(line.size());
  }
  return lines;
}

// One gigabyte of data, generated on the fly: the run succeeds and its peak memory is
// that of a run over ten megabytes. Slow (about a minute, and 4 GB of disk for the data,
// the work file and the listing), so it is disabled, like every slow case here; run them
// by hand with
//   fault_matrix_test --gtest_also_run_disabled_tests --gtest_filter='*DISABLED_*'
TEST(FaultMatrixTest, DISABLED_GigabyteOfDataInFlatMemory) {
  TempDir dir;
  dir.write("h.txt", "T 60 t N\n");
  dir.write("f.txt", "No C 10 1\nText C 52 2\n");
  long long peak_kb[2] = {0, 0};
  const long long sizes[2] = {10LL << 20, 1LL << 30};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(sizes[i]);
    const long long lines = write_numbered_lines(dir.file("d.txt"), sizes[i]);
    RunOptions options;
    options.stdout_path = dir.file("out.txt");
    const RunResult r = kavrile7(dir, "P", options);
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_FALSE(dir.exists(kWorkFile));
    // The listing ends with the total of every line and, in mode P, a form feed.
    std::ifstream out(dir.file("out.txt"), std::ios::binary | std::ios::ate);
    const std::string tail = kTotal + std::to_string(lines) + ")\r\n\f";
    out.seekg(-static_cast<std::streamoff>(tail.size()), std::ios::end);
    std::string last(tail.size(), '\0');
    out.read(last.data(), static_cast<std::streamsize>(last.size()));
    EXPECT_EQ(last, tail);
    peak_kb[i] = r.max_rss_kb;
    std::printf("%lld bytes of data: peak memory %lld KiB\n", sizes[i], peak_kb[i]);
    ::unlink(dir.file("out.txt").c_str());
  }
  EXPECT_LE(peak_kb[1], peak_kb[0] + 4096) << "memory grows with the data";
}

// One line of 100 MB, written to a data file.
std::string write_hundred_megabyte_line(const TempDir& dir, const std::string& format) {
  std::string line(100 << 20, 'a');
  for (std::size_t i = 0; i < line.size(); i += 997) line[i] = static_cast<char>('b' + i % 20);
  dir.write("h.txt", "T 30 t N\n");
  dir.write("f.txt", format);
  dir.write("d.txt", line + "\n");
  return line;
}

// One line of 100 MB: nothing is cut; the plain output gives it back byte for byte.
TEST(FaultMatrixTest, HundredMegabyteLineIsKeptWhole) {
  TempDir dir;
  const std::string line = write_hundred_megabyte_line(dir, "A C 500 1\n");
  const RunResult plain = kavrile7(dir, "V");
  EXPECT_EQ(plain.exit_status, 0);
  EXPECT_TRUE(plain.stdout_bytes == line + "\r\n") << "the line differs";
  EXPECT_FALSE(dir.exists(kWorkFile));
}

// The same line in ruled pages: a column of 500 shows all of it, slice after slice, the
// record read back from the work file as it is printed. Slow under the sanitizers, so it
// runs by hand like the gigabyte case.
TEST(FaultMatrixTest, DISABLED_HundredMegabyteLineInRuledPages) {
  TempDir dir;
  const std::string line = write_hundred_megabyte_line(dir, "A C 500 1\n");
  const RunResult ruled = kavrile7(dir, "N");
  EXPECT_EQ(ruled.exit_status, 0);
  std::string shown;
  std::size_t sub_lines = 0;
  const std::string& out = ruled.stdout_bytes;
  for (std::size_t pos = 0; (pos = out.find("\r\n" + kBar, pos)) != std::string::npos;) {
    pos += 2;
    if (out.compare(pos + 2, 1, "A") == 0) continue;  // the header row
    shown.append(out, pos + 2, 500);
    ++sub_lines;
  }
  EXPECT_EQ(sub_lines, (line.size() + 499) / 500);
  shown.resize(shown.find_last_not_of(' ') + 1);
  EXPECT_TRUE(shown == line) << "the ruled cell does not show the line";
  std::printf("100 MB line in ruled pages: peak memory %ld KiB\n", ruled.max_rss_kb);
  EXPECT_FALSE(dir.exists(kWorkFile));
}

// 100 output items of width 2, every field 2000 bytes: every line of the table is 402
// bytes, and each cell shows its whole field, 1000 sub-lines deep.
TEST(FaultMatrixTest, HundredColumnsOfTwoThousandBytes) {
  TempDir dir;
  std::string format;
  for (int k = 0; k < 100; ++k) {
    format += std::to_string(k);
    format += " C 2 " + std::to_string(k + 1) + "\n";
  }
  std::vector<std::vector<std::string>> records(3);
  std::string data;
  for (std::size_t r = 0; r < records.size(); ++r) {
    for (int k = 0; k < 100; ++k) {
      // Record 1 is double-byte text (漢), the others letters that differ by field.
      std::string field;
      for (int i = 0; i < 1000; ++i) {
        field += r == 1 ? std::string("\x8A\xBF")
                        : std::string(2, static_cast<char>('A' + (k + i) % 26));
      }
      data += field + (k < 99 ? "\t" : "\n");
      records[r].push_back(field);
    }
  }
  dir.write("h.txt", "T 10000 t N\n");
  dir.write("f.txt", format);
  dir.write("d.txt", data);

  const RunResult r = kavrile7(dir, "N");
  ASSERT_EQ(r.exit_status, 0);
  const std::string& out = r.stdout_bytes;
  std::vector<std::string> lines;
  for (std::size_t pos = 0, end; (end = out.find("\r\n", pos)) != std::string::npos;
       pos = end + 2) {
    lines.push_back(out.substr(pos, end - pos));
  }
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), kTotal + "3)");
  // title, top rule, header, separator; then per record 1000 sub-lines and a separator
  // (the bottom rule and the page number after the last).
  ASSERT_EQ(lines.size(), 4 + 3 * 1001 + 1 + 1);
  for (std::size_t i = 1; i + 2 < lines.size(); ++i) {
    ASSERT_EQ(lines[i].size(), 402u) << "line " << i;
  }
  for (std::size_t rec = 0; rec < records.size(); ++rec) {
    for (int k = 0; k < 100; ++k) {
      std::string cell;
      for (std::size_t s = 0; s < 1000; ++s) cell += lines[4 + rec * 1001 + s].substr(2 + 4 * k, 2);
      ASSERT_EQ(cell, records[rec][k]) << "record " << rec << ", column " << k;
    }
  }
}

// Ten runs started at once in one directory: each gets exactly the output it gets alone,
// and no work file is left.
TEST(FaultMatrixTest, TenRunsAtOnceInOneDirectory) {
  TempDir dir;
  dir.write("h.txt", "T 30 t N\n");
  dir.write("f.txt", "A C 8 1\nB C 4 2\n");
  const char* const modes[] = {"P", "N", "V"};
  std::vector<std::vector<std::string>> args;
  std::vector<std::string> alone;
  for (int i = 0; i < 10; ++i) {
    std::string data;
    for (int line = 0; line < 3000 + 1000 * i; ++line) {
      data += "run" + std::to_string(i) + "\t" + std::to_string(line) + "\n";
    }
    const std::string name = "d" + std::to_string(i) + ".txt";
    dir.write(name, data);
    args.push_back({"h.txt", "f.txt", name, modes[i % 3]});
    RunOptions options;
    options.working_directory = dir.path();
    alone.push_back(e2e::run_program(KAVRILE7_PATH, args.back(), options).stdout_bytes);
    ASSERT_GT(alone.back().size(), data.size());
  }
  std::vector<RunResult> results(10);
  std::vector<std::thread> threads;
  for (int i = 0; i < 10; ++i) {
    threads.emplace_back([&, i] {
      RunOptions options;
      options.working_directory = dir.path();
      results[i] = e2e::run_program(KAVRILE7_PATH, args[i], options);
    });
  }
  for (auto& t : threads) t.join();
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(results[i].exit_status, 0);
    EXPECT_TRUE(results[i].stdout_bytes == alone[i]);
  }
  EXPECT_FALSE(dir.exists(kWorkFile));
}

// Standard output that cannot take the output: both programs end with status 1, and
// the formatter leaves no work file behind.
TEST(FaultMatrixTest, StandardOutputThatCannotBeWritten) {
  TempDir dir;
  write_small_listing(dir, "a\nb\n");
  dir.write("text.txt", "a  b\n");
  const bool has_full = ::access("/dev/full", W_OK) == 0;
  const struct {
    const char* what;
    std::function<void(RunOptions&)> setup;
    bool posix_only;
  } cases[] = {
      {"closed", [](RunOptions& o) { o.close_stdout = true; }, false},
      // A file opened later must not take descriptor 1 and receive the output. Wine itself
      // cannot start a program without standard input.
      {"closed, standard input too", [](RunOptions& o) { o.close_stdout = o.close_stdin = true; },
       true},
      {"on /dev/full", [](RunOptions& o) { o.stdout_path = "/dev/full"; }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.posix_only && e2e::testing_windows_programs()) continue;
    RunOptions options;
    c.setup(options);
    if (options.stdout_path == "/dev/full" && !has_full) continue;
    for (const char* mode : {"P", "V"}) {
      SCOPED_TRACE(mode);
      EXPECT_EQ(kavrile7(dir, mode, options).exit_status, 1);
      EXPECT_FALSE(dir.exists(kWorkFile));
      EXPECT_EQ(dir.read("d.txt"), "a\nb\n");
    }
    EXPECT_EQ(
        e2e::run_program(KAVZUNO7_PATH, {"3", "t", dir.file("text.txt")}, options).exit_status, 1);
    EXPECT_EQ(dir.read("text.txt"), "a  b\n");
  }
}

// Standard output into a pipe that its reader closes after the first line, as with
// "| head -1": the program ends at once with status 1, whether SIGPIPE was ignored when
// it started or not, and leaves no work file. It stops at the failed write instead of
// going on through its input (the converter) or its work file (the formatter, which reads
// all of its data before it prints): counted in bytes read, not in time, past what
// merely starting it reads (a run that prints the usage text, the least of three; under
// Wine the loader reads its libraries), it reads what it must before its first line and
// at most a few buffers more, where a complete run reads megabytes more.
TEST(FaultMatrixTest, PipeClosedAfterTheFirstLine) {
  TempDir dir;
  // Narrow columns make the output several times the data.
  dir.write("h.txt", "T 60 t N\n");
  dir.write("f.txt", "A C 2 1\nB C 2 2\n");
  write_numbered_lines(dir.file("d.txt"), 16 << 20);
  write_numbered_lines(dir.file("text.txt"), 16 << 20);
  const long long data_bytes =
      static_cast<long long>(std::filesystem::file_size(dir.file("d.txt")));
  // Well above the buffers of a run (256 KiB for the work file, 64 KiB for standard
  // output, a pipe of 64 KiB), well below what a complete run reads beyond them.
  constexpr long long kSlack = 4 << 20;
  const struct {
    const char* program;
    std::vector<std::string> args;
    long long read_before_output;  // the data that the run reads before its first line
  } cases[] = {
      {KAVRILE7_PATH, {"h.txt", "f.txt", "d.txt", "P"}, data_bytes},
      {KAVZUNO7_PATH, {"3", "t", "text.txt"}, 0},
  };
  for (const auto& c : cases) {
    RunOptions complete;
    complete.working_directory = dir.path();
    complete.stdout_path = "/dev/null";
    const RunResult full = e2e::run_program(c.program, c.args, complete);
    ASSERT_EQ(full.exit_status, 0);
    ASSERT_GE(full.read_bytes, 0) << "no /proc/PID/io to count the bytes read";
    long long start = full.read_bytes;
    for (int i = 0; i < 3; ++i) {
      start = std::min(start, e2e::run_program(c.program, {}, complete).read_bytes);
    }
    const long long beyond = c.read_before_output + kSlack;
    ASSERT_GT(full.read_bytes - start, beyond + kSlack)
        << "a complete run must read far more than a stopped one may";
    for (const bool ignored : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.program << (ignored ? ", SIGPIPE ignored" : ""));
      RunOptions options;
      options.working_directory = dir.path();
      options.stop_reading_after_first_line = true;
      options.ignore_sigpipe = ignored;
      const RunResult r = e2e::run_program(c.program, c.args, options);
      EXPECT_EQ(r.exit_status, 1);
      EXPECT_LT(r.read_bytes - start, beyond)
          << "complete run: " << full.read_bytes << " bytes, start: " << start << " bytes";
      EXPECT_FALSE(dir.exists(kWorkFile));
    }
  }
}

// Two formatter runs in one pipeline, the first choosing the columns in mode V, the second
// ruling them: neither waits for the other, and the listing is that of one run. A hang
// ends in the time limit and fails the case.
TEST(FaultMatrixTest, TwoFormatterRunsInOnePipeline) {
  if (e2e::testing_windows_programs()) {
    GTEST_SKIP() << "a pipe as a path (/dev/stdin, process substitution) is POSIX; under Wine "
                    "the wine server, not the program, would open it";
  }
  TempDir dir;
  dir.write("h.txt", "T 60 t N\n");
  dir.write("f.txt", "A C 12 1\nB C 56 2\n");
  write_numbered_lines(dir.file("d.txt"), 250 << 10);
  const RunResult alone = kavrile7(dir, "P");
  ASSERT_EQ(alone.exit_status, 0);
  const std::string k = e2e::shell_command_for(KAVRILE7_PATH);
  const struct {
    const char* what;
    std::string command;
  } cases[] = {
      {"a pipe into /dev/stdin", k + " h.txt f.txt d.txt V | " + k + " h.txt f.txt /dev/stdin P"},
      {"process substitution", k + " h.txt f.txt <(" + k + " h.txt f.txt d.txt V) P"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RunOptions options;
    options.working_directory = dir.path();
    const RunResult r =
        e2e::run_program("timeout", {"-k", "5", "60", "bash", "-c", c.command}, options);
    EXPECT_EQ(r.exit_status, 0) << "124: the pipeline hung";
    EXPECT_TRUE(r.stdout_bytes == alone.stdout_bytes) << "the listing differs";
    EXPECT_FALSE(dir.exists(kWorkFile));
  }
}

// True when the process pid holds a file in directory that has no name there (made
// without one, or whose name is already gone): its work file.
bool holds_nameless_work_file(int pid, const std::string& directory) {
  namespace fs = std::filesystem;
  const std::string deleted = " (deleted)";
  const std::string prefix = fs::canonical(directory).string() + "/";
  std::error_code ec;
  for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
    const std::string target = fs::read_symlink(fd.path(), ec).string();
    if (target.size() > prefix.size() + deleted.size() && target.starts_with(prefix) &&
        target.ends_with(deleted)) {
      return true;
    }
  }
  return false;
}

// A signal in the middle of the data pass (the data come through a FIFO, so the moment is
// certain): the run ends, and nothing of it is left in the directory.
TEST(FaultMatrixTest, SignalInTheMiddleOfARunLeavesNothing) {
  if (e2e::testing_windows_programs()) {
    GTEST_SKIP() << "POSIX signals; under Wine the wine server holds the program's files";
  }
  if (::access("/proc/self/fd", R_OK) != 0) GTEST_SKIP() << "no /proc to see the work file";
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    TempDir dir;
    write_small_listing(dir, "");
    ::unlink(dir.file("d.txt").c_str());
    ASSERT_EQ(::mkfifo(dir.file("d.txt").c_str(), 0666), 0);
    bool seen = false;
    RunOptions options;
    options.stdout_path = dir.file("out.txt");
    options.while_running = [&](int pid) {
      const int fifo = ::open(dir.file("d.txt").c_str(), O_WRONLY);
      std::string lines;
      for (int i = 0; i < 10000; ++i) lines += "record " + std::to_string(i) + "\n";
      for (int wait = 0; fifo >= 0 && wait < 1000 && !seen; ++wait) {
        if (::write(fifo, lines.data(), lines.size()) < 0) break;
        seen = holds_nameless_work_file(pid, dir.path());
      }
      ::kill(pid, signal);
      if (fifo >= 0) ::close(fifo);
    };
    const RunResult r = kavrile7(dir, "P", options);
    EXPECT_TRUE(seen) << "the run never held its work file";
    EXPECT_EQ(r.signal, signal);
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"d.txt", "f.txt", "h.txt", "out.txt"}));
    EXPECT_EQ(dir.read("out.txt"), "") << "a listing before the data pass ended";
  }
}

// A data file that opens but cannot be read gets the data file's message, as a heading or
// format file in that state does.
TEST(FaultMatrixTest, DataFileThatCannotBeReadGetsItsMessage) {
  const std::string path = "/proc/self/mem";  // opens, but reading its start fails
  if (::access(path.c_str(), R_OK) != 0) GTEST_SKIP() << "no " << path;
  TempDir dir;
  write_small_listing(dir, "");
  for (const char* mode : {"P", "V"}) {
    SCOPED_TRACE(mode);
    RunOptions options;
    options.working_directory = dir.path();
    const RunResult r = e2e::run_program(KAVRILE7_PATH, {"h.txt", "f.txt", path, mode}, options);
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.stdout_bytes, path + kNotFound);
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"d.txt", "f.txt", "h.txt"}));
  }
}

// A closed standard input given as an input file (/dev/stdin with "<&-"): no file is
// there, so each program prints that input file's message and fails, as it would for any
// other file that is not there; nothing is read as an empty file.
TEST(FaultMatrixTest, ClosedStandardInputGivenAsAFile) {
  if (e2e::testing_windows_programs()) GTEST_SKIP() << "Wine cannot start a program without it";
  if (::access("/dev/stdin", F_OK) != 0) GTEST_SKIP() << "no /dev/stdin";
  // " が見つかりません。" and the line end: the converter's full-width stop.
  const std::string converter_not_found =
      " \x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81"
      "B\r\n";
  const std::string in = "/dev/stdin";
  const struct {
    const char* what;
    std::string program;
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {"formatter, data file", KAVRILE7_PATH, {"h.txt", "f.txt", in, "V"}, in + kNotFound},
      {"formatter, heading file", KAVRILE7_PATH, {in, "f.txt", "d.txt", "P"}, in + kNotFound},
      {"formatter, format file", KAVRILE7_PATH, {"h.txt", in, "d.txt", "P"}, in + kNotFound},
      {"converter", KAVZUNO7_PATH, {"2", "t", in}, in + converter_not_found},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    write_small_listing(dir, "a\n");
    RunOptions options;
    options.working_directory = dir.path();
    options.close_stdin = true;
    const RunResult r = e2e::run_program(c.program, c.args, options);
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.stdout_bytes, c.out);
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"d.txt", "f.txt", "h.txt"}));
  }
}

// "Kavzuno7 3 t f.txt >> f.txt": the text file is standard output too, so every byte
// written would be read again. The run writes nothing and fails; the file is as it was.
TEST(FaultMatrixTest, ConverterWhoseTextFileIsItsOwnOutput) {
  TempDir dir;
  const std::string text = "ab  c\tde\n";
  for (const char* mode : {"1", "2", "3"}) {
    SCOPED_TRACE(mode);
    dir.write("f.txt", text);
    RunOptions options;
    options.stdout_path = dir.file("f.txt");
    options.append_stdout = true;
    const RunResult r = e2e::run_program(KAVZUNO7_PATH, {mode, "t", dir.file("f.txt")}, options);
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(dir.read("f.txt"), text);
  }
}

// A line that never ends (the data file is /dev/zero): the run holds no line, so its
// memory stays small while the work file takes the line, until the disk is full (here a
// limit on the size of the files the run writes). The run then fails with status 1,
// prints nothing to either stream and leaves nothing, in every mode and with a column
// narrow enough to cut the line into the most sub-lines. Under the sanitizers and Wine,
// which need far more address space, the memory is left unlimited.
TEST(FaultMatrixTest, LineThatNeverEndsFillsTheDiskNotTheMemory) {
  TempDir dir;
  for (const char* format : {"A C 2 1\n", "A C 500 1\n"}) {
    write_small_listing(dir, "");
    dir.write("f.txt", format);
    for (const char* mode : {"P", "N", "V"}) {
      for (const char* code_page : {"932", "65001"}) {
        SCOPED_TRACE(testing::Message() << format << mode << " " << code_page);
        RunOptions options;
        options.working_directory = dir.path();
        options.env["KAV_CODEPAGE"] = code_page;
        options.file_size_limit = 64LL << 20;
        const bool plain_build = !built_with_sanitizers() && !e2e::testing_windows_programs();
        if (plain_build) options.memory_limit = 64LL << 20;
        options.stderr_path = dir.file("err.txt");
        const RunResult r =
            e2e::run_program(KAVRILE7_PATH, {"h.txt", "f.txt", "/dev/zero", mode}, options);
        EXPECT_EQ(r.exit_status, 1);
        EXPECT_EQ(r.signal, 0);
        EXPECT_EQ(r.stdout_bytes, "");
        EXPECT_EQ(dir.read("err.txt"), "");
        EXPECT_EQ(dir.names(), (std::vector<std::string>{"d.txt", "err.txt", "f.txt", "h.txt"}));
        // The disk filled, not the memory: a run that held the line would have reached
        // the memory limit first.
        if (plain_build) {
          EXPECT_LT(r.max_rss_kb, 16 * 1024);
        }
        ::unlink(dir.file("err.txt").c_str());
      }
    }
  }
}

}  // namespace
