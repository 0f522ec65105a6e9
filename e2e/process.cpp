// SPDX-License-Identifier: MIT
#include "e2e/process.h"

#include <fcntl.h>
#include <grp.h>
#include <iconv.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

// The parent's environment, which run_program copies into the child's, except for entries whose
// key options.env sets again.
extern char** environ;

namespace e2e {
namespace {

// A pseudo-terminal in raw mode: fds[0] its master, where the test reads, and fds[1] its
// slave, the child's standard output.
void open_raw_terminal(int fds[2]) {
  // O_NOCTTY keeps the pseudo-terminal from becoming the test's controlling terminal; grantpt and
  // unlockpt must succeed before the slave can be opened.
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
    throw std::runtime_error("posix_openpt failed");
  }
  const char* name = ::ptsname(master);
  const int slave = name == nullptr ? -1 : ::open(name, O_RDWR | O_NOCTTY);
  struct termios mode {};
  if (slave < 0 || ::tcgetattr(slave, &mode) != 0) throw std::runtime_error("pty slave failed");
  ::cfmakeraw(&mode);
  if (::tcsetattr(slave, TCSANOW, &mode) != 0) throw std::runtime_error("cfmakeraw failed");
  fds[0] = master;
  fds[1] = slave;
}

// The words that start word: the word itself, or, when the environment points the tests
// at the Windows programs, the launcher and the Windows program of the same name.
std::vector<std::string> launch_words(const std::string& word) {
  if (!testing_windows_programs()) return {word};
  // With no slash, rfind gives npos and npos + 1 wraps to 0, so the whole word is the base:
  // "/x/Kavzuno7" and "Kavzuno7" both give "Kavzuno7".
  const std::string base = word.substr(word.rfind('/') + 1);
  if (base != "Kavrile7" && base != "Kavzuno7") return {word};
  std::vector<std::string> words;
  if (const char* launcher = std::getenv("KAV_E2E_LAUNCHER"); launcher && *launcher) {
    words.emplace_back(launcher);
  }
  // getenv cannot return null here, because testing_windows_programs() has just found
  // KAV_E2E_PROGRAMS set and non-empty.
  words.push_back(std::string(std::getenv("KAV_E2E_PROGRAMS")) + "/" + base + ".exe");
  return words;
}

// The bytes of a code page 932 argument as UTF-8, which Wine decodes the Unix arguments
// from; an argument that is not code page 932 text stays as it is.
std::string utf8_from_cp932(const std::string& bytes) {
  // Text that is plain ASCII goes back unchanged, without calling iconv.
  if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) == 0; })) {
    return bytes;
  }
  const iconv_t cd = ::iconv_open("UTF-8", "CP932");
  if (cd == reinterpret_cast<iconv_t>(-1)) return bytes;
  std::string in = bytes;
  // The output holds four bytes per input byte. Any iconv failure, a full buffer included, returns
  // the input bytes unchanged.
  std::string out(bytes.size() * 4, '\0');
  char* in_p = in.data();
  char* out_p = out.data();
  std::size_t in_left = in.size();
  std::size_t out_left = out.size();
  const std::size_t done = ::iconv(cd, &in_p, &in_left, &out_p, &out_left);
  ::iconv_close(cd);
  if (done == static_cast<std::size_t>(-1)) return bytes;
  out.resize(out.size() - out_left);
  return out;
}

// What /proc/PID/io tells as rchar, or -1.
long long bytes_read_by(pid_t pid) {
  // The file holds "key: value" pairs. A missing file, or a pair that does not parse, ends the
  // loop and gives -1. The process must not yet be reaped.
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  std::string key;
  long long value = 0;
  while (io >> key >> value) {
    if (key == "rchar:") return value;
  }
  return -1;
}

}  // namespace

std::string run_unprivileged(const TempDir& dir, RunOptions& options, const std::string& program,
                             const std::vector<std::string>& args, int status) {
  // When not running as root, options is left untouched and no reason is returned.
  if (::geteuid() != 0) return "";
  options.drop_privileges = true;
  ::chmod(dir.path().c_str(), 0777);
  // The probe uses only drop_privileges, so the status it gets back depends on whether nobody can
  // reach and run program, not on anything else in options.
  RunOptions probe;
  probe.drop_privileges = true;
  if (run_program(program, args, probe).exit_status != status) {
    return "the built programs cannot be run as the user nobody (a directory above them is "
           "closed to it)";
  }
  return "";
}

std::string find_tool(const std::string& name) {
  const char* path = std::getenv("PATH");
  const std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  // The <= tries the entry after the last colon. An empty entry, as in "a::b", is skipped by end >
  // start rather than taken as the current directory.
  while (start <= dirs.size()) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const std::string candidate = dirs.substr(start, end - start) + "/" + name;
    if (end > start && ::access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return "";
}

bool testing_windows_programs() {
  const char* programs = std::getenv("KAV_E2E_PROGRAMS");
  return programs != nullptr && *programs != '\0';
}

RunResult run_program(const std::string& program, const std::vector<std::string>& args,
                      const RunOptions& options) {
  // The read and write ends of the capture: a pipe, or a pseudo-terminal.
  int pipe_fds[2] = {-1, -1};
  // Output is captured only when it goes neither to a file nor to a closed descriptor.
  const bool capture = options.stdout_path.empty() && !options.close_stdout;
  if (capture && options.stdout_terminal) {
    open_raw_terminal(pipe_fds);
  } else if (capture && ::pipe(pipe_fds) != 0) {
    throw std::runtime_error("pipe failed");
  }

  // Everything the child needs is prepared before fork.
  std::vector<std::string> env_strings;
  // A key given in options.env is dropped here and added again below, so a value of "" sets that
  // variable empty rather than removing it.
  for (char** e = environ; *e != nullptr; ++e) {
    std::string entry(*e);
    const std::string key = entry.substr(0, entry.find('='));
    if (options.env.count(key) == 0) env_strings.push_back(entry);
  }
  for (const auto& [key, value] : options.env) env_strings.push_back(key + "=" + value);
  std::vector<char*> envp;
  for (auto& s : env_strings) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> arg_strings;
  for (const std::string& word : launch_words(program)) arg_strings.push_back(word);
  for (const std::string& arg : args) {
    // An argument that is a path to one of the programs expands like the program does, so it may
    // become two words: the launcher and the .exe.
    for (const std::string& word : launch_words(arg)) {
      const bool cp932 = testing_windows_programs() && !options.utf8_arguments;
      arg_strings.push_back(cp932 ? utf8_from_cp932(word) : word);
    }
  }
  std::vector<char*> argv;
  for (auto& s : arg_strings) argv.push_back(s.data());
  argv.push_back(nullptr);

  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    if (options.close_stdin) {
      ::close(0);
    } else {
      const int null_in = ::open("/dev/null", O_RDONLY);
      ::dup2(null_in, 0);
    }
    // A signal set to SIG_IGN stays ignored across exec, so the child starts with SIGPIPE ignored.
    if (options.ignore_sigpipe) ::signal(SIGPIPE, SIG_IGN);
    if (options.close_stdout) {
      ::close(1);
    } else if (capture) {
      ::dup2(pipe_fds[1], 1);
      ::close(pipe_fds[0]);
      ::close(pipe_fds[1]);
    } else {
      const int mode = options.append_stdout ? O_APPEND : O_TRUNC;
      const int out = ::open(options.stdout_path.c_str(), O_WRONLY | O_CREAT | mode, 0644);
      // Exit status 127 marks a failure in the child's setup, the same status as a failed execvpe.
      if (out < 0) ::_exit(127);
      ::dup2(out, 1);
    }
    if (!options.stderr_path.empty()) {
      const int err = ::open(options.stderr_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (err < 0) ::_exit(127);
      ::dup2(err, 2);
    }
    if (options.memory_limit >= 0) {
      const rlim_t limit = static_cast<rlim_t>(options.memory_limit);
      const struct rlimit rl = {limit, limit};
      ::setrlimit(RLIMIT_AS, &rl);
    }
    if (options.file_size_limit >= 0) {
      ::signal(SIGXFSZ, SIG_IGN);
      const rlim_t limit = static_cast<rlim_t>(options.file_size_limit);
      const struct rlimit rl = {limit, limit};
      ::setrlimit(RLIMIT_FSIZE, &rl);
    }
    // setgroups and setgid must come before setuid, because after setuid the process no longer has
    // the privilege to change its groups.
    if (options.drop_privileges &&
        (::setgroups(0, nullptr) != 0 || ::setgid(kNobodyId) != 0 || ::setuid(kNobodyId) != 0)) {
      ::_exit(127);
    }
    // chdir runs after the privilege drop, so a directory that nobody cannot enter makes the child
    // exit with 127.
    if (!options.working_directory.empty() && ::chdir(options.working_directory.c_str()) != 0) {
      ::_exit(127);
    }
    ::execvpe(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }

  RunResult result;
  // The callback runs before the output is read. A callback that waited for the child to end could
  // block for good once the child fills the pipe.
  if (options.while_running) options.while_running(pid);
  if (capture) {
    ::close(pipe_fds[1]);
    char buf[65536];
    for (;;) {
      const ssize_t got = ::read(pipe_fds[0], buf, sizeof buf);
      if (got > 0) {
        result.stdout_bytes.append(buf, static_cast<std::size_t>(got));
        // Breaking here closes the read end. A later write by the child then fails with EPIPE, or
        // raises SIGPIPE unless ignore_sigpipe is set.
        if (options.stop_reading_after_first_line &&
            result.stdout_bytes.find('\n') != std::string::npos) {
          break;
        }
      } else if (got == 0 || errno != EINTR) {
        break;  // a pseudo-terminal's master reads EIO once the child has closed its side
      }
    }
    ::close(pipe_fds[0]);
  }
  // The child's counts of what it read stay readable until it is reaped.
  siginfo_t exited{};
  // WNOWAIT leaves the child unreaped, so /proc/PID/io still exists; wait4 below then reaps it and
  // fills in the resource usage.
  while (::waitid(P_PID, static_cast<id_t>(pid), &exited, WEXITED | WNOWAIT) < 0 &&
         errno == EINTR) {
  }
  result.read_bytes = bytes_read_by(pid);
  int status = 0;
  struct rusage usage {};
  while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  result.max_rss_kb = usage.ru_maxrss;
  // When a signal ended the child, exit_status keeps its -1.
  if (WIFEXITED(status)) {
    result.exit_status = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.signal = WTERMSIG(status);
  }
  return result;
}

std::string shell_command_for(const std::string& program) {
  std::string command;
  for (const std::string& word : launch_words(program)) {
    std::string quoted = "'";
    // Each quote becomes '\'' so the shell's single-quoting holds: it's gives 'it'\''s'.
    for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    command += (command.empty() ? "" : " ") + quoted + "'";
  }
  return command;
}

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  // mkdtemp fills in the XXXXXX in place. An empty TMPDIR falls back to /tmp.
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/kav-e2e-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  // Restore permissions that a test may have taken away, so that removal succeeds.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(path_, ec)) {
    // Symbolic links to directories are skipped, so a directory outside path_ never has its mode
    // changed.
    if (entry.is_directory(ec) && !entry.is_symlink(ec)) ::chmod(entry.path().c_str(), 0755);
  }
  ::chmod(path_.c_str(), 0755);
  // Errors go to ec, so the destructor never throws.
  std::filesystem::remove_all(path_, ec);
}

void TempDir::write(const std::string& name, const std::string& bytes) const {
  std::ofstream out(file(name), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string TempDir::read(const std::string& name) const { return read_file(file(name)); }

bool TempDir::exists(const std::string& name) const {
  struct stat st;
  // lstat counts a symbolic link as existing even when its target is missing.
  return ::lstat(file(name).c_str(), &st) == 0;
}

std::vector<std::string> TempDir::names() const {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(path_)) {
    found.push_back(entry.path().filename().string());
  }
  std::sort(found.begin(), found.end());
  return found;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened yields an empty string.
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace e2e
