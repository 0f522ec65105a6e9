// The fault matrix, part two: the files around a run. The work file's name is taken or
// the directory is closed, inputs change under the run, the data come through a FIFO.
// Each case states what the user gets: the exit status, what is printed, and what is
// left behind.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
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

// As root, permissions do not bind, so the cases that need them run the program as the
// user nobody. Returns an empty string when that works, else why not.
std::string make_unprivileged(const TempDir& dir, RunOptions& options) {
  if (::geteuid() != 0) return "";
  options.drop_privileges = true;
  ::chmod(dir.path().c_str(), 0777);
  RunOptions probe;
  probe.drop_privileges = true;
  if (e2e::run_program(KAVZUNO7_PATH, {}, probe).exit_status != 255) {
    return "the built programs cannot be run as the user nobody (a directory above them is "
           "closed to it)";
  }
  return "";
}

// Opens the FIFO at path for writing as soon as a reader has it open, waiting at most
// ten seconds. Returns -1 when no reader came.
int open_fifo_writer(const std::string& path) {
  for (int tries = 0; tries < 1000; ++tries) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) {
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
      return fd;
    }
    if (errno != ENXIO) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return -1;
}

void write_all(int fd, const std::string& bytes) {
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

// What a case needs beyond the test's own user.
enum class Needs {
  Nothing,
  Permissions,  // permissions that bind: as root, the run is made as the user nobody
  SecondUser,   // a file of another user: only as root, the run made as the user nobody
  Posix,        // POSIX programs: Wine shows a Unix link as the file it points to
  Windows,      // Windows programs
};

// Sets options up for what a case needs. Returns an empty string when that works, else
// why the case is skipped.
std::string prepare_for(Needs needs, const TempDir& dir, RunOptions& options) {
  const bool windows = e2e::testing_windows_programs();
  if (needs == Needs::Posix && windows) {
    return "Wine shows a Unix symbolic link as the file it points to";
  }
  if (needs == Needs::Windows && !windows) return "a case of the Windows programs";
  if ((needs == Needs::Permissions || needs == Needs::SecondUser) && windows) {
    return "Wine runs only as the owner of its prefix";
  }
  if (needs != Needs::Permissions && needs != Needs::SecondUser) return "";
  if (needs == Needs::SecondUser && ::geteuid() != 0) {
    return "needs a file of a second user, which only a test run as root can make";
  }
  return make_unprivileged(dir, options);
}

// The work file's name is taken by something the run must not touch, or the current
// directory cannot take a new file: status 1, nothing printed, nothing changed.
TEST(FaultMatrixTest, WorkFileCannotBeCreated) {
  const struct {
    const char* what;
    Needs needs;
    std::function<void(const TempDir&)> setup;
    std::function<void(const TempDir&)> check;
  } cases[] = {
      {"symbolic link to a file", Needs::Posix,
       [](const TempDir& d) {
         d.write("target", "precious");
         ASSERT_EQ(::symlink("target", d.file(kWorkFile).c_str()), 0);
       },
       [](const TempDir& d) { EXPECT_EQ(d.read("target"), "precious"); }},
      {"dangling symbolic link", Needs::Posix,
       [](const TempDir& d) { ASSERT_EQ(::symlink("nowhere", d.file(kWorkFile).c_str()), 0); },
       [](const TempDir& d) { EXPECT_FALSE(d.exists("nowhere")); }},
      {"directory", Needs::Nothing,
       [](const TempDir& d) {
         ASSERT_EQ(::mkdir(d.file(kWorkFile).c_str(), 0755), 0);
         d.write(kWorkFile + "/inside", "kept");
       },
       [](const TempDir& d) { EXPECT_EQ(d.read(kWorkFile + "/inside"), "kept"); }},
      {"FIFO", Needs::Nothing,
       [](const TempDir& d) { ASSERT_EQ(::mkfifo(d.file(kWorkFile).c_str(), 0666), 0); },
       [](const TempDir& d) {
         struct stat st;
         EXPECT_TRUE(::lstat(d.file(kWorkFile).c_str(), &st) == 0 && S_ISFIFO(st.st_mode));
       }},
      {"hard link to an unrelated file", Needs::Nothing,
       [](const TempDir& d) {
         d.write("target", "precious");
         ASSERT_EQ(::link(d.file("target").c_str(), d.file(kWorkFile).c_str()), 0);
       },
       [](const TempDir& d) {
         EXPECT_EQ(d.read("target"), "precious");
         EXPECT_EQ(d.read(kWorkFile), "precious");
       }},
      {"stale work file in a directory that is not writable", Needs::Permissions,
       [](const TempDir& d) {
         d.write(kWorkFile, "stale");
         ::chmod(d.path().c_str(), 0555);
       },
       [](const TempDir& d) { EXPECT_EQ(d.read(kWorkFile), "stale"); }},
      {"another user's file in a sticky, world-writable directory", Needs::SecondUser,
       [](const TempDir& d) {
         d.write(kWorkFile, "someone else's");
         ::chmod(d.path().c_str(), 01777);
       },
       [](const TempDir& d) { EXPECT_EQ(d.read(kWorkFile), "someone else's"); }},
      // Windows keeps a read-only file from being deleted; POSIX removes it as stale.
      {"read-only file", Needs::Windows,
       [](const TempDir& d) {
         d.write(kWorkFile, "read-only");
         ::chmod(d.file(kWorkFile).c_str(), 0444);
       },
       [](const TempDir& d) { EXPECT_EQ(d.read(kWorkFile), "read-only"); }},
      {"current directory not writable", Needs::Permissions,
       [](const TempDir& d) { ::chmod(d.path().c_str(), 0555); },
       [](const TempDir& d) { EXPECT_FALSE(d.exists(kWorkFile)); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* mode : {"P", "V"}) {
      SCOPED_TRACE(mode);
      TempDir dir;
      write_small_listing(dir, "a\n");
      RunOptions options;
      const std::string why_not = prepare_for(c.needs, dir, options);
      if (!why_not.empty()) {
        std::printf("skipped \"%s\": %s\n", c.what, why_not.c_str());
        continue;
      }
      c.setup(dir);
      const RunResult r = kavrile7(dir, mode, options);
      EXPECT_EQ(r.exit_status, 1);
      EXPECT_EQ(r.stdout_bytes, "");
      c.check(dir);
    }
  }
}

// One of the run's own files stands at the work file's name: given by that name, or
// standard output redirected into it. The run fails with status 1 and every file stays
// as it was; the work file would otherwise have emptied it.
TEST(FaultMatrixTest, RunsOwnFileAtTheWorkFileName) {
  const struct {
    const char* what;
    std::vector<std::string> args;
    std::string bytes;  // what the file at the name holds
    bool is_standard_output;
  } cases[] = {
      {"heading file", {kWorkFile, "f.txt", "d.txt"}, "T 30 t N\n", false},
      {"format file", {"h.txt", kWorkFile, "d.txt"}, "A C 8 1\n", false},
      {"data file", {"h.txt", "f.txt", kWorkFile}, "a\nb\n", false},
      {"standard output", {"h.txt", "f.txt", "d.txt"}, "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* mode : {"P", "V"}) {
      SCOPED_TRACE(mode);
      TempDir dir;
      write_small_listing(dir, "a\nb\n");
      dir.write(kWorkFile, c.bytes);
      RunOptions options;
      options.working_directory = dir.path();
      if (c.is_standard_output) options.stdout_path = dir.file(kWorkFile);
      std::vector<std::string> args = c.args;
      args.push_back(mode);
      const RunResult r = e2e::run_program(KAVRILE7_PATH, args, options);
      EXPECT_EQ(r.exit_status, 1);
      EXPECT_EQ(r.stdout_bytes, "");
      EXPECT_TRUE(dir.exists(kWorkFile));
      EXPECT_EQ(dir.read(kWorkFile), c.bytes);
    }
  }
}

// An input file that is removed or replaced after the formatter checked that it opens,
// while the formatter waits for its heading file (a FIFO, so that the moment is exact).
// The data file was opened by that check and is read through it: the listing is that of
// the data as they were. The format file is opened only when its turn comes.
TEST(FaultMatrixTest, InputFilesThatVanishAfterTheCheck) {
  if (e2e::testing_windows_programs()) GTEST_SKIP() << "a FIFO as the heading file is POSIX";
  const struct {
    const char* what;
    std::function<void(const TempDir&)> change;
    int status;
    std::string out;
  } cases[] = {
      {"data file removed", [](const TempDir& d) { ::unlink(d.file("d.txt").c_str()); }, 0,
       "a\r\nb\r\n"},
      {"data file replaced",
       [](const TempDir& d) {
         ::unlink(d.file("d.txt").c_str());
         d.write("d.txt", "other\n");
       },
       0, "a\r\nb\r\n"},
      {"format file removed", [](const TempDir& d) { ::unlink(d.file("f.txt").c_str()); }, 1,
       "f.txt" + kNotFound},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    write_small_listing(dir, "a\nb\n");
    ::unlink(dir.file("h.txt").c_str());
    ASSERT_EQ(::mkfifo(dir.file("h.txt").c_str(), 0666), 0);
    RunResult r;
    std::thread run([&] { r = kavrile7(dir, "V"); });
    const int heading = open_fifo_writer(dir.file("h.txt"));
    if (heading >= 0) {
      c.change(dir);
      write_all(heading, "T 30 t N\n");
      ::close(heading);
    }
    run.join();
    ASSERT_GE(heading, 0) << "the formatter never opened its heading file";
    EXPECT_EQ(r.exit_status, c.status);
    EXPECT_EQ(r.stdout_bytes, c.out);
    EXPECT_FALSE(dir.exists(kWorkFile));
  }
}

// A data file that is a FIFO, written in pieces: every byte reaches the output, and the
// run ends when the writer closes. The converter reads its text file the same way.
TEST(FaultMatrixTest, DataFileThatIsAFifo) {
  if (e2e::testing_windows_programs()) GTEST_SKIP() << "FIFOs are POSIX";
  const struct {
    const char* what;
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {"formatter, plain", {KAVRILE7_PATH, "h.txt", "f.txt", "d.txt", "V"}, "a1\r\nb2\r\nc3\r\n"},
      {"formatter, ruled", {KAVRILE7_PATH, "h.txt", "f.txt", "d.txt", "N"}, ""},
      {"converter", {KAVZUNO7_PATH, "3", "t", "d.txt"}, "a1\r\nb2\r\nc3\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    write_small_listing(dir, "");
    ::unlink(dir.file("d.txt").c_str());
    ASSERT_EQ(::mkfifo(dir.file("d.txt").c_str(), 0666), 0);
    std::thread writer([&] {
      const int fd = open_fifo_writer(dir.file("d.txt"));
      for (const char* piece : {"a1\nb", "2\n", "c3\n"}) {
        write_all(fd, piece);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      if (fd >= 0) ::close(fd);
    });
    RunOptions options;
    options.working_directory = dir.path();
    const RunResult r = e2e::run_program(c.args[0], {c.args.begin() + 1, c.args.end()}, options);
    writer.join();
    EXPECT_EQ(r.exit_status, 0);
    if (c.out.empty()) {
      EXPECT_NE(r.stdout_bytes.find(kBar + "c3      " + kBar), std::string::npos);
      EXPECT_NE(r.stdout_bytes.find(kTotal + "3)"), std::string::npos);
    } else {
      EXPECT_EQ(r.stdout_bytes, c.out);
    }
    EXPECT_FALSE(dir.exists(kWorkFile));
  }
}

}  // namespace
