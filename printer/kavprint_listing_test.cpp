// SPDX-License-Identifier: MIT
// What kavprint reads its listing from: never the file its PDF goes to, named or on
// standard input; the same bytes at both readings of a named listing; a piped listing kept
// in the folder that TMPDIR names.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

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
    const RunResult r = run_in_shell(kKavprint, dir, c.command);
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
    const RunResult r = run_in_shell(kKavprint, dir, c.command);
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

}  // namespace
