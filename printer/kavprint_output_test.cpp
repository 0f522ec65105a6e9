// SPDX-License-Identifier: MIT
// Where kavprint puts its PDF: the file that -o names replaced whole at the end, a device,
// a pipe or a descriptor written in place, a terminal refused, a failed write told, a
// folder that forbids the new file named. Nothing a test does can reach a file of the
// machine's: devices and descriptors are named through links in the test's own folder.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "e2e/process.h"
#include "printer/test_printed.h"

namespace {

using e2e::RunOptions;
using e2e::RunResult;
using e2e::TempDir;
using kavprint::numbered_lines;
using kavprint::run_in_shell;

const std::string kKavprint = KAVPRINT_PATH;

// The PDF that -o names is put in its place whole at the end: a run that fails leaves
// what stood there as it was, a link there is replaced, not written through, and no
// other file is left beside it.
TEST(KavprintTest, PdfIsPutInPlaceWhole) {
  const std::string listing = numbered_lines(40);
  const struct {
    const char* what;
    bool link;                  // out.pdf is a symbolic link to victim.pdf
    long long file_size_limit;  // -1: none; else the disk fills at this size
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
    const RunResult r = run_in_shell(kKavprint, dir, c.command);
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

}  // namespace
