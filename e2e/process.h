// SPDX-License-Identifier: MIT
#ifndef KAV_E2E_PROCESS_H_
#define KAV_E2E_PROCESS_H_

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace e2e {

class TempDir;

// What a finished child process left behind.
struct RunResult {
  int exit_status = -1;  // 0-255 when the process exited, -1 when a signal ended it
  int signal = 0;        // the signal that ended it, or 0
  std::string stdout_bytes;
  long max_rss_kb = 0;  // peak resident memory of the child, in KiB
  // The bytes that the child read from files and pipes (read(2) and the like, those of
  // its children that it waited for included: rchar of /proc/PID/io); -1 where the system
  // does not tell them.
  long long read_bytes = -1;
};

struct RunOptions {
  std::string working_directory;               // empty: the test's own
  std::map<std::string, std::string> env;      // added to (or replacing in) the environment
  std::string stdout_path;                     // empty: capture; otherwise open this for writing
  bool stdout_terminal = false;                // capture from a pseudo-terminal, not a pipe
  bool close_stdout = false;                   // start the child with standard output closed
  long long file_size_limit = -1;              // >= 0: RLIMIT_FSIZE of the child, SIGXFSZ ignored
  bool close_stdin = false;                    // start the child with standard input closed
  bool ignore_sigpipe = false;                 // start the child with SIGPIPE ignored
  bool stop_reading_after_first_line = false;  // capture: close the pipe once a line is read
  bool drop_privileges = false;                // run the child as the user nobody (needs root)
  bool append_stdout = false;                  // open stdout_path for appending, not emptied
  std::string stderr_path;                     // empty: inherit; otherwise open this for writing
  long long memory_limit = -1;                 // >= 0: RLIMIT_AS of the child, in bytes
  bool utf8_arguments = false;                 // args are UTF-8 text, passed on as they stand
  // Called once the child has started, before its output is read: with output captured,
  // it must not wait for the child to end.
  std::function<void(int pid)> while_running;
};

// The user and group that drop_privileges switches to.
inline constexpr unsigned kNobodyId = 65534;

// Runs program with args (not counting argv[0]) and waits for it. Standard input is
// /dev/null; standard error is inherited. A captured standard output is a pipe, or with
// stdout_terminal a pseudo-terminal in raw mode: every byte arrives as written (no LF
// made CR LF), and the child sees a terminal (it is not its controlling terminal).
// program is searched in PATH when it has no slash. When KAV_E2E_PROGRAMS names a
// directory of Windows programs, program or any argument that is a path to Kavrile7 or
// Kavzuno7 stands for the .exe of that name there, started through the command in
// KAV_E2E_LAUNCHER (wine), and the arguments are taken for code page 932 text unless
// utf8_arguments is set (see testing_windows_programs).
RunResult run_program(const std::string& program, const std::vector<std::string>& args,
                      const RunOptions& options = {});

// As root, permissions do not bind: makes options run the child as the user nobody and
// opens dir to it, so that a test of what permissions forbid sees them bind. Nothing
// when the tests do not run as root. Returns an empty string when that works, else why
// not: program (run with args as nobody, to exit with status) cannot be run as nobody.
std::string run_unprivileged(const TempDir& dir, RunOptions& options, const std::string& program,
                             const std::vector<std::string>& args, int status);

// The path of an executable named name on PATH, or an empty string when there is none.
std::string find_tool(const std::string& name);

// True when the tests run the Windows programs (KAV_E2E_PROGRAMS is set). Arguments
// then go to them as UTF-8, which Wine decodes them from: code page 932 arguments reach
// the programs as the same text.
bool testing_windows_programs();

// The words that start program in a shell command line, each quoted: the program, or the
// launcher and the Windows program (see run_program).
std::string shell_command_for(const std::string& program);

// A fresh directory under TMPDIR, removed with everything in it when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // path()/name
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  // Writes bytes to path()/name, exactly as given.
  void write(const std::string& name, const std::string& bytes) const;
  // The bytes of path()/name; empty when it does not exist.
  std::string read(const std::string& name) const;
  bool exists(const std::string& name) const;
  // The names in path(), sorted.
  std::vector<std::string> names() const;

 private:
  std::string path_;
};

// The bytes of a file, or an empty string when it cannot be read.
std::string read_file(const std::string& path);

}  // namespace e2e

#endif  // KAV_E2E_PROCESS_H_
