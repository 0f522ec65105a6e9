// SPDX-License-Identifier: MIT
// The fault matrix, part two: the files around a run. The work file's name is taken or
// the directory is closed, inputs change under the run, the data come through a FIFO,
// another run works beside the run, runs that did not end left their work files, two file
// systems hold files with one index. Each case states what the user gets: the exit
// status, what is printed, and what is left behind.

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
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
  Windows,      // Windows programs
};

// Sets options up for what a case needs. Returns an empty string when that works, else
// why the case is skipped.
std::string prepare_for(Needs needs, const TempDir& dir, RunOptions& options) {
  const bool windows = e2e::testing_windows_programs();
  if (needs == Needs::Windows && !windows) return "a case of the Windows programs";
  if ((needs == Needs::Permissions || needs == Needs::SecondUser) && windows) {
    return "Wine runs only as the owner of its prefix";
  }
  if (needs != Needs::Permissions && needs != Needs::SecondUser) return "";
  if (needs == Needs::SecondUser && ::geteuid() != 0) {
    return "needs a file of a second user, which only a test run as root can make";
  }
  return e2e::run_unprivileged(dir, options, KAVZUNO7_PATH, {}, 255);
}

// True when path is a symbolic link itself, whatever it points to.
bool is_symbolic_link(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// The work file's name is taken by something the run must not touch, or the current
// directory cannot take a new file: status 1, nothing printed, nothing changed. Wine shows
// a Unix symbolic link as the file it points to; the Windows programs must leave it and
// that file alone all the same.
TEST(FaultMatrixTest, WorkFileCannotBeCreated) {
  const TempDir outside;
  const struct {
    const char* what;
    Needs needs;
    std::function<void(const TempDir&)> setup;
    std::function<void(const TempDir&)> check;
  } cases[] = {
      {"symbolic link to a file in the directory", Needs::Nothing,
       [](const TempDir& d) {
         d.write("target", "precious");
         ASSERT_EQ(::symlink("target", d.file(kWorkFile).c_str()), 0);
       },
       [](const TempDir& d) {
         EXPECT_EQ(d.read("target"), "precious");
         EXPECT_TRUE(is_symbolic_link(d.file(kWorkFile)));
       }},
      {"symbolic link to a file outside the directory", Needs::Nothing,
       [&outside](const TempDir& d) {
         outside.write("target", "precious");
         ASSERT_EQ(::symlink(outside.file("target").c_str(), d.file(kWorkFile).c_str()), 0);
       },
       [&outside](const TempDir& d) {
         EXPECT_EQ(outside.read("target"), "precious");
         EXPECT_TRUE(is_symbolic_link(d.file(kWorkFile)));
       }},
      {"dangling symbolic link", Needs::Nothing,
       [](const TempDir& d) { ASSERT_EQ(::symlink("nowhere", d.file(kWorkFile).c_str()), 0); },
       [](const TempDir& d) {
         EXPECT_FALSE(d.exists("nowhere"));
         EXPECT_TRUE(is_symbolic_link(d.file(kWorkFile)));
       }},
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

// A file that the process pid holds open: the path of its descriptor under /proc, through
// which stat reaches the file even without a name, and where that descriptor points.
struct HeldFile {
  std::string descriptor;
  std::string target;
  bool operator==(const HeldFile&) const = default;
};

// The work files in directory that the process pid holds: files without a name there
// (POSIX), or at a name that begins with the work file's (the rename of the Windows
// programs, always under Wine).
std::vector<HeldFile> work_files_held(int pid, const std::string& directory) {
  namespace fs = std::filesystem;
  const std::string prefix = fs::canonical(directory).string() + "/";
  std::vector<HeldFile> held;
  std::error_code ec;
  for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
    const std::string target = fs::read_symlink(fd.path(), ec).string();
    if (ec || !target.starts_with(prefix)) continue;
    const std::string name = target.substr(prefix.size());
    if (name.ends_with(" (deleted)") || name.starts_with(kWorkFile)) {
      held.push_back({fd.path().string(), target});
    }
  }
  return held;
}

// While a run goes on (held up here by a full pipe on its standard output), its work file
// is private to its user, and a second run in the same directory makes its listing beside
// it without touching it. The first run then ends with its whole listing.
TEST(FaultMatrixTest, WorkFileWhileTheRunGoesOn) {
  if (::access("/proc/self/fd", R_OK) != 0) GTEST_SKIP() << "no /proc to see the work file";
  TempDir dir;
  std::string data;
  for (int i = 0; i < 40000; ++i) data.append("r").append(std::to_string(i)).append("\n");
  write_small_listing(dir, data);
  // Wine gives a file's group the rights that its DACL gives the user of the process, less
  // the umask: a known umask keeps that apart from what the programs do.
  const mode_t umask_before = ::umask(022);
  std::vector<HeldFile> held;
  struct stat seen {};
  bool stat_ok = false;
  std::vector<HeldFile> held_after_second;
  RunResult second;
  RunOptions options;
  options.while_running = [&](int pid) {
    for (int wait = 0; wait < 1000 && held.empty(); ++wait) {
      held = work_files_held(pid, dir.path());
      if (held.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    stat_ok = !held.empty() && ::stat(held.front().descriptor.c_str(), &seen) == 0;
    second = kavrile7(dir, "V");
    held_after_second = work_files_held(pid, dir.path());
  };
  const RunResult first = kavrile7(dir, "V", options);
  ::umask(umask_before);

  ASSERT_EQ(held.size(), 1u) << "the run did not hold one work file while it went on";
  ASSERT_TRUE(stat_ok);
  if (e2e::testing_windows_programs()) {
    // Read and write for the user; the group may read (see above); others nothing.
    EXPECT_EQ(seen.st_mode & 0637, 0600u) << std::oct << seen.st_mode;
  } else {
    EXPECT_EQ(seen.st_mode & 0777, 0600u) << std::oct << seen.st_mode;
  }
  EXPECT_EQ(held_after_second, held) << "the second run touched the first one's work file";
  EXPECT_EQ(second.exit_status, 0);
  EXPECT_EQ(first.exit_status, 0);
  EXPECT_GT(first.stdout_bytes.size(), 65536u) << "too short to fill the pipe";
  EXPECT_TRUE(first.stdout_bytes == second.stdout_bytes) << "the listings differ";
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"d.txt", "f.txt", "h.txt"}));
}

// Work files left at the names the rename gives by runs that the system could not end
// (under Wine, a wine server that was killed leaves "$$$kv7.$$$.32.2043631", mode 0600)
// are removed by the next run in the directory, as carefully as a stale work file at the
// name: a link at such a name stays, and so does the file it points to, a name of another
// form and a file the run writes. Whatever it finds, the run prints its listing.
TEST(FaultMatrixTest, LeftoversOfRunsThatDidNotEnd) {
  if (!e2e::testing_windows_programs()) {
    GTEST_SKIP() << "the rename is the Windows programs'; a POSIX work file never has a name";
  }
  const TempDir outside;
  const struct {
    const char* what;
    std::string name;
    bool removed;
    std::function<void(const TempDir&, const std::string& path)> setup;
    std::function<void(const TempDir&)> check;
    bool is_standard_output = false;
  } cases[] = {
      {"leftover of a run that did not end", kWorkFile + ".32.2043631", true,
       [](const TempDir&, const std::string& path) {
         std::ofstream(path) << "records of an earlier run";
         ::chmod(path.c_str(), 0600);
       },
       [](const TempDir&) {}},
      {"symbolic link to a file in the directory", kWorkFile + ".5.6", false,
       [](const TempDir& d, const std::string& path) {
         d.write("target", "precious");
         ASSERT_EQ(::symlink("target", path.c_str()), 0);
       },
       [](const TempDir& d) {
         EXPECT_EQ(d.read("target"), "precious");
         EXPECT_TRUE(is_symbolic_link(d.file(kWorkFile + ".5.6")));
       }},
      {"symbolic link to a file outside the directory", kWorkFile + ".7.8", false,
       [&outside](const TempDir&, const std::string& path) {
         outside.write("target", "precious");
         ASSERT_EQ(::symlink(outside.file("target").c_str(), path.c_str()), 0);
       },
       [&outside](const TempDir& d) {
         EXPECT_EQ(outside.read("target"), "precious");
         EXPECT_TRUE(is_symbolic_link(d.file(kWorkFile + ".7.8")));
       }},
      {"dangling symbolic link", kWorkFile + ".9.10", false,
       [](const TempDir&, const std::string& path) {
         ASSERT_EQ(::symlink("nowhere", path.c_str()), 0);
       },
       [](const TempDir& d) { EXPECT_FALSE(d.exists("nowhere")); }},
      {"a name of another form", kWorkFile + ".1.x", false,
       [](const TempDir&, const std::string& path) { std::ofstream(path) << "kept"; },
       [](const TempDir& d) { EXPECT_EQ(d.read(kWorkFile + ".1.x"), "kept"); }},
      {"the run's standard output", kWorkFile + ".3.4", false,
       [](const TempDir&, const std::string& path) { std::ofstream(path) << "old"; },
       [](const TempDir& d) { EXPECT_EQ(d.read(kWorkFile + ".3.4"), "a\r\n"); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    write_small_listing(dir, "a\n");
    c.setup(dir, dir.file(c.name));
    RunOptions options;
    if (c.is_standard_output) options.stdout_path = dir.file(c.name);
    const RunResult r = kavrile7(dir, "V", options);
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.stdout_bytes, c.is_standard_output ? "" : "a\r\n");
    EXPECT_EQ(dir.exists(c.name), !c.removed);
    c.check(dir);
  }
}

// A tmpfs mounted at path while the object lives. It is unmounted lazily, so that a
// process whose working directory is still there (a wine server) cannot keep it mounted.
class TmpfsMount {
 public:
  explicit TmpfsMount(std::string path) : path_(std::move(path)) {
    ::mkdir(path_.c_str(), 0755);
    mounted_ = ::mount("tmpfs", path_.c_str(), "tmpfs", 0, "size=1m,mode=0755") == 0;
    if (!mounted_) error_ = std::strerror(errno);
  }
  ~TmpfsMount() {
    if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
  }
  TmpfsMount(const TmpfsMount&) = delete;
  TmpfsMount& operator=(const TmpfsMount&) = delete;

  bool mounted() const { return mounted_; }
  // Why the mount failed.
  const std::string& error() const { return error_; }

 private:
  std::string path_;
  bool mounted_ = false;
  std::string error_;
};

ino_t inode_of(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Makes the file directory/name with the inode number inode, directory being the root of a
// fresh tmpfs, which numbers its files upwards from a small number: files are made there
// one after another until one has that number. False when the numbers pass it.
bool make_file_with_inode(const std::string& directory, const std::string& name, ino_t inode) {
  for (int n = 0; n < 10000; ++n) {
    const std::string filler = directory + "/filler" + std::to_string(n);
    std::ofstream{filler};
    const ino_t got = inode_of(filler);
    if (got == inode) return ::rename(filler.c_str(), (directory + "/" + name).c_str()) == 0;
    if (got == 0 || got > inode) return false;
  }
  return false;
}

// Two files on two file systems with the same inode number (file index) are two files,
// for both programs: a stale work file on one tmpfs whose number is that of standard
// output on another is removed, and the listing printed; a text file on one tmpfs whose
// number is that of standard output on another is converted. Under Wine neither file
// tells its volume (Wine has no serial number for a tmpfs, nor any volume for a standard
// handle that a Unix program redirected).
TEST(FaultMatrixTest, EqualFileIndexesOnTwoFileSystems) {
  const struct {
    const char* what;
    std::string name;  // the file on the first tmpfs, the current directory
    std::string bytes;
    const char* program;
    std::vector<std::string> args;
    std::string output;
    bool removed;  // whether the file is gone afterwards, nothing left in its place
  } cases[] = {
      {"a stale work file",
       kWorkFile,
       "stale",
       KAVRILE7_PATH,
       {"../h.txt", "../f.txt", "../d.txt", "V"},
       "a\r\nb\r\n",
       true},
      {"the converter's text file",
       "in.txt",
       "a  b\n",
       KAVZUNO7_PATH,
       {"3", "t", "in.txt"},
       "a\x81\x40"
       "b\r\n",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    write_small_listing(dir, "a\nb\n");
    const TmpfsMount here(dir.file("here"));
    const TmpfsMount there(dir.file("there"));  // standard output
    if (!here.mounted() || !there.mounted()) {
      GTEST_SKIP() << "mounting a tmpfs is not allowed here ("
                   << (here.mounted() ? there.error() : here.error()) << ")";
    }
    const std::string file = dir.file("here/" + c.name);
    const std::string output = dir.file("there/out.txt");
    std::ofstream(file) << c.bytes;
    if (!make_file_with_inode(dir.file("there"), "out.txt", inode_of(file))) {
      GTEST_SKIP() << "tmpfs here does not number the files of each mount on its own, so the "
                      "inode numbers cannot be made equal";
    }
    ASSERT_EQ(inode_of(file), inode_of(output));
    RunOptions options;
    options.working_directory = dir.file("here");
    options.stdout_path = output;
    const RunResult r = e2e::run_program(c.program, c.args, options);
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(e2e::read_file(output), c.output);
    EXPECT_EQ(dir.exists("here/" + c.name), !c.removed);
    const auto entries = std::distance(std::filesystem::directory_iterator(dir.file("here")),
                                       std::filesystem::directory_iterator());
    EXPECT_EQ(entries, c.removed ? 0 : 1) << "a file is left beside it";
  }
}

}  // namespace
