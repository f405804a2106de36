/*
 * Starts a program as a child process with a chosen environment, streams, limits and user, waits
 * for its end and gathers exit state and output; beside that stand helpers for temporary folders,
 * file contents and snapshots. The run functions meet in Run, which makes a capture folder, lets
 * Spawn fork and exec, then lets Finish watch, reap and collect. A FailurePipe made before the
 * fork tells a child that never became the tool, reported as a HarnessError, from a tool that ran
 * and failed. Finish must follow Spawn, which on success leaves the child unreaped and its
 * terminal open.
 */
#include "support/tool_run.h"

#include <fcntl.h>
#include <signal.h>
#include <grp.h>
#include <pty.h>
#include <termios.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <thread>

#ifndef VERSLAB_BINARY
#error "VERSLAB_BINARY must name the built tool"
#endif

namespace verslab::testing {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "verslab-test-XXXXXX").string();
  // mkdtemp writes the chosen name over the X's in place, so `pattern` holds the real path only
  // after this call. A throw here also means that the destructor never runs on an empty path_.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  if (std::filesystem::remove_all(path_, ignored) != static_cast<std::uintmax_t>(-1)) return;
  // A test left a folder that its owner may not write to: give it back.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    // is_directory follows links, so the second test keeps the change of permissions from reaching
    // a folder outside the tree. The permission is added while the iterator stands on the folder,
    // before increment tries to go down into it.
    if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ignored);
    }
  }
  std::filesystem::remove_all(path_, ignored);
}

DeepFolders::DeepFolders(const std::filesystem::path& dir) {
  const std::filesystem::path saved = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  for (int i = 0; i < 30; ++i) {
    const std::string part(200, static_cast<char>('a' + i % 26));
    std::filesystem::create_directory(part);
    std::filesystem::current_path(part);
    // Each step adds 201 characters, 30 × 201 = 6030 in the end. That is past Linux's limit of
    // 4096 for one path, hence the single steps, each from inside the folder before.
    relative_ += part + "/";
  }
  // The descriptor keeps the deepest folder reachable without its name, for Inside. Close-on-exec
  // keeps it out of the tools that Spawn starts.
  deepest_ = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  std::filesystem::current_path(saved);
  if (deepest_ < 0) throw std::runtime_error("the deepest folder does not open");
}

DeepFolders::~DeepFolders() { close(deepest_); }

// The current folder belongs to the whole process, so other threads see the change too while `use`
// runs.
void DeepFolders::Inside(const std::function<void()>& use) const {
  const std::filesystem::path saved = std::filesystem::current_path();
  if (fchdir(deepest_) != 0) throw std::runtime_error("the deepest folder is out of reach");
  use();
  std::filesystem::current_path(saved);
}

// A file that does not open reads as empty. Finish relies on this where a run never created its
// output files.
Bytes ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Snapshot::Snapshot(const std::filesystem::path& file) : bytes(ReadFile(file)) {
  struct stat st {};
  // 2 s and 5 ns become 2'000'000'005. Where stat fails `modified` stays 0, so two snapshots of a
  // missing file are equal.
  if (stat(file.c_str(), &st) == 0) modified = st.st_mtim.tv_sec * 1'000'000'000ll + st.st_mtim.tv_nsec;
}

std::string ReadText(const std::filesystem::path& file) {
  const Bytes b = ReadFile(file);
  return std::string(b.begin(), b.end());
}

void WriteFile(const std::filesystem::path& file, const Bytes& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::string ToolPath(const char* variable, const char* built) {
  const char* other = std::getenv(variable);
  // A variable that is set but empty counts as unset.
  return other != nullptr && *other != '\0' ? other : built;
}

std::string ToolPath() { return ToolPath("VERSLAB_TEST_TOOL", VERSLAB_BINARY); }

// `step` is a verb phrase that completes "could not", such as "fork", and UnreachableFor puts the
// same phrase after "cannot".
HarnessError::HarnessError(const std::string& step, int error)
    : std::runtime_error("the test harness could not " + step + ": " + std::strerror(error)),
      step(step),
      error(error) {}

namespace {

// A child that fails before it becomes the tool says what and why through a
// close-on-exec pipe; the parent reads end-of-file instead once exec worked.
struct ChildFailure {
  int error;
  // Sent as raw bytes in one write, so the text lies in the struct itself and not behind a
  // pointer. At most 39 characters and the closing NUL fit.
  char step[40];
};

class FailurePipe {
 public:
  FailurePipe() {
    if (pipe2(ends_, O_CLOEXEC) != 0) throw HarnessError("make a pipe", errno);
  }
  ~FailurePipe() {
    for (const int fd : ends_) {
      if (fd >= 0) close(fd);
    }
  }
  FailurePipe(const FailurePipe&) = delete;
  FailurePipe& operator=(const FailurePipe&) = delete;

  // In the child: only what is safe between fork and exec.
  [[noreturn]] void Fail(const char* step) const {
    // errno is taken first, before a later call can change it. The zeroed `step` supplies the NUL
    // after the copied characters.
    ChildFailure f{errno, {}};
    for (std::size_t i = 0; i + 1 < sizeof f.step && step[i] != '\0'; ++i) f.step[i] = step[i];
    [[maybe_unused]] const ssize_t ignored = write(ends_[1], &f, sizeof f);
    // _exit and not exit: the child holds copies of the harness's unflushed buffers and exit
    // handlers, which must not run a second time.
    _exit(127);
  }

  // In the parent: waits for the child's exec, and reaps and reports a child
  // that never got there.
  void Check(pid_t child) {
    // While the parent held its own write end, the read below would never see end-of-file. The -1
    // keeps the destructor from closing the number again.
    close(ends_[1]);
    ends_[1] = -1;
    ChildFailure f{};
    ssize_t got;
    do {
      got = read(ends_[0], &f, sizeof f);
    } while (got < 0 && errno == EINTR);
    // End-of-file comes from a successful exec, or from the plain exit in UnreachableFor. The
    // child is not reaped on this path; that is left to the caller.
    if (got == 0) return;
    waitpid(child, nullptr, 0);
    if (got != static_cast<ssize_t>(sizeof f)) throw HarnessError("hear from its child", got < 0 ? errno : EPROTO);
    f.step[sizeof f.step - 1] = '\0';
    throw HarnessError(f.step, f.error);
  }

 private:
  int ends_[2] = {-1, -1};
};

// Becomes `user` (and its namesake group) with no supplementary groups.
void BecomeUser(const FailurePipe& failure, uid_t user) {
  // The order matters: after setuid the process has lost the privilege to change its groups. The
  // group id is the same number as the user id.
  if (setgroups(0, nullptr) != 0) failure.Fail("drop the supplementary groups");
  if (setgid(user) != 0) failure.Fail("set the group id");
  if (setuid(user) != 0) failure.Fail("set the user id");
}

}  // namespace

std::string UnreachableFor(uid_t user, const std::filesystem::path& tool, const std::filesystem::path& dir) {
  FailurePipe failure;
  const pid_t pid = fork();
  if (pid < 0) throw HarnessError("fork", errno);
  if (pid == 0) {
    BecomeUser(failure, user);
    // access judges by the real user id, which the setuid before it has changed, so the answer is
    // for `user` and not for the harness.
    if (access(tool.c_str(), X_OK) != 0) failure.Fail("run the tool");
    if (access(dir.c_str(), X_OK) != 0) failure.Fail("enter the folder");
    _exit(0);
  }
  try {
    failure.Check(pid);
  } catch (const HarnessError& e) {
    return "user " + std::to_string(user) + " cannot " + e.step + " (" + std::strerror(e.error) +
           "): " + tool.string() + ", " + dir.string();
  }
  // Reaps the child that exited with 0; one that reported a failure was reaped in Check.
  waitpid(pid, nullptr, 0);
  return "";
}

namespace {

struct Spawned {
  pid_t pid = -1;
  int terminal = -1;  // the pseudo-terminal's master side, if any
};

enum class Place {
  kOwnSession,    // no controlling terminal
  kRawTerminal,   // a raw pseudo-terminal controls it; standard streams into files
  kShellTerminal, // a cooked pseudo-terminal controls it and holds its standard streams
};

// `tool`, started by the words of VERSLAB_TEST_LAUNCHER where that is set
// (for the Windows build, wine: "/usr/bin/env WINEDEBUG=-all
// /usr/lib/wine/wine64").
std::vector<std::string> ToolCommand(const std::string& tool) {
  std::vector<std::string> command;
  if (const char* launcher = std::getenv("VERSLAB_TEST_LAUNCHER")) {
    std::istringstream words(launcher);
    // Words are split at blanks alone, so quotes in the launcher have no meaning. An empty
    // variable gives no words, and the tool then starts directly.
    for (std::string word; words >> word;) command.push_back(word);
  }
  command.push_back(tool);
  return command;
}

std::string ToolOf(const RunOptions& options) { return options.tool.empty() ? ToolPath() : options.tool.string(); }

// The dispositions and mask of a process started from a login shell: a
// harness started from a script's background job has SIGINT and SIGQUIT
// ignored, which the tool would keep.
void DefaultSignals(const FailurePipe& failure) {
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  for (int sig = 1; sig < NSIG; ++sig) {
    // The system lets no process change these two.
    if (sig != SIGKILL && sig != SIGSTOP) sigaction(sig, &fallback, nullptr);
  }
  sigset_t none;
  sigemptyset(&none);
  if (sigprocmask(SIG_SETMASK, &none, nullptr) != 0) failure.Fail("unblock the signals");
}

// Starts `command` with `dir` as its working directory, standard input from
// /dev/null and standard output and error into files, but for a shell on its
// terminal.
Spawned Spawn(const std::filesystem::path& dir, std::vector<std::string> command, std::vector<std::string> env,
              const RunOptions& options, const std::filesystem::path& outFile,
              const std::filesystem::path& errFile, Place place) {
  std::vector<char*> argv;
  // argv and envp point into the strings of `command` and `envStore`, which must not change from
  // here to execve. Both are built before the fork, so that the child need not allocate.
  for (auto& a : command) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> envStore = {"PATH=/usr/bin:/bin", "LC_ALL=C", "TERM=xterm"};
  env.insert(env.end(), options.env.begin(), options.env.end());
  const auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
  // A later entry replaces an earlier one of the same name: LC_ALL=C gives way to an LC_ALL from
  // options.env. The removals below come last, so unsetEnv wins over both.
  for (const std::string& entry : env) {
    std::erase_if(envStore, [&](const std::string& e) { return nameOf(e) == nameOf(entry); });
    envStore.push_back(entry);
  }
  for (const std::string& name : options.unsetEnv) {
    std::erase_if(envStore, [&](const std::string& e) { return nameOf(e) == name; });
  }
  std::vector<char*> envp;
  for (auto& e : envStore) envp.push_back(e.data());
  envp.push_back(nullptr);

  FailurePipe failure;
  Spawned s;
  const bool onTerminal = place != Place::kOwnSession;
  // forkpty already gives the child a new session with the terminal as its controlling one and as
  // descriptors 0 to 2. A setsid there would fail, so only the plain fork calls it.
  s.pid = onTerminal ? forkpty(&s.terminal, nullptr, nullptr, nullptr) : fork();
  if (s.pid < 0) throw HarnessError(onTerminal ? "open a pseudo-terminal" : "fork", errno);
  if (s.pid == 0) {
    if (!options.inheritSignals) DefaultSignals(failure);
    if (place == Place::kRawTerminal) {
      // Raw, so that the bytes arrive exactly as the tool wrote them.
      termios raw{};
      if (tcgetattr(STDIN_FILENO, &raw) != 0) failure.Fail("read the terminal's mode");
      cfmakeraw(&raw);
      // Done before the exec, so that the first byte is already raw, and before the redirection
      // below, while standard input is still the terminal.
      if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) failure.Fail("make the terminal raw");
    } else if (!onTerminal && setsid() < 0) {
      failure.Fail("start a session");
    }
    if (chdir(dir.c_str()) != 0) failure.Fail("enter the run's folder");
    if (place != Place::kShellTerminal) {
      const int in = open("/dev/null", O_RDONLY);
      if (in < 0) failure.Fail("open /dev/null");
      // With stdoutFd the output file is never made, and the result's `out` stays empty. The files
      // are opened before the change of user, who may not enter the capture folder.
      const int out = options.stdoutFd >= 0 ? options.stdoutFd : open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (out < 0) failure.Fail("create the standard output file");
      const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (err < 0) failure.Fail("create the standard error file");
      // When this is false, descriptor 2 remains the terminal that forkpty put there; the error
      // file exists but stays empty.
      const bool errToFile = !(onTerminal && options.errorsOnTerminal);
      if (dup2(in, 0) < 0 || dup2(out, 1) < 0 || (errToFile && dup2(err, 2) < 0)) {
        failure.Fail("set the standard streams");
      }
    }
    if (options.closedStreams) {
      for (int fd = 0; fd <= 2; ++fd) close(fd);
    }
    if (options.dataLimit != RLIM_INFINITY) {
      const rlimit limit{options.dataLimit, options.dataLimit};
      if (setrlimit(RLIMIT_DATA, &limit) != 0) failure.Fail("limit the data size");
    }
    if (options.fileSizeLimit != RLIM_INFINITY) {
      const rlimit limit{options.fileSizeLimit, options.fileSizeLimit};
      // The limit counts for the captured output files too. A write past it raises SIGXFSZ, which
      // ends a run that has the default dispositions.
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) failure.Fail("limit the file size");
    }
    // Last before the exec, since the steps above use the harness's own rights. From here execve
    // is judged by the rights of `user`.
    if (options.user != 0) BecomeUser(failure, options.user);
    // No PATH search takes place, and a relative argv[0] is looked up from `dir`, because chdir
    // came first. execve returns only on failure.
    execve(argv[0], argv.data(), envp.data());
    failure.Fail("start the tool");
  }
  try {
    failure.Check(s.pid);
  } catch (...) {
    if (s.terminal >= 0) close(s.terminal);
    throw;
  }
  return s;
}

// Runs what Spawn started to its end: the test's own part while it runs,
// every byte its terminal gets, and a hung run killed, so that it fails its
// test instead of the whole suite.
TerminalResult Finish(const Spawned& s, const RunOptions& options, const std::filesystem::path& outFile,
                      const std::filesystem::path& errFile, Place place) {
  TerminalResult result;
  std::string terminal;
  // Without blocking, drain can take what is there and return at once instead of waiting for the
  // next output.
  if (s.terminal >= 0) fcntl(s.terminal, F_SETFL, fcntl(s.terminal, F_GETFL) | O_NONBLOCK);
  const auto drain = [&] {
    char buffer[4096];
    ssize_t got;
    while (s.terminal >= 0 && (got = read(s.terminal, buffer, sizeof buffer)) > 0) {
      terminal.append(buffer, static_cast<std::size_t>(got));
    }
  };
  Session session;
  // Both functions refer to locals of Finish, so a Session must not be kept beyond whileRunning.
  session.console = [&] {
    drain();
    return place == Place::kOwnSession ? ReadText(errFile) : terminal;
  };
  session.type = [&](std::string_view keys) {
    if (s.terminal < 0 || write(s.terminal, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) {
      throw HarnessError("type on the terminal", s.terminal < 0 ? ENOTTY : errno);
    }
  };
  // Runs to its end before the wait begins, so its time does not count towards the 60 s below.
  if (options.whileRunning) options.whileRunning(s.pid, session);
  int wstatus = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (waitpid(s.pid, &wstatus, WNOHANG) == 0) {
    // A terminal buffers a limited amount, so a tool that writes much would block and never end if
    // nobody read meanwhile.
    drain();
    if (std::chrono::steady_clock::now() > deadline) {
      kill(s.pid, SIGKILL);
      waitpid(s.pid, &wstatus, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // Fetches what arrived between the last drain and the child's end; it must come before the
  // close.
  drain();
  if (s.terminal >= 0) close(s.terminal);
  // An exit with 3 gives status 3 and signal 0; a run killed at the deadline gives status -1 and
  // signal 9.
  result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  result.signal = WIFSIGNALED(wstatus) ? WTERMSIG(wstatus) : 0;
  result.out = ReadText(outFile);
  result.err = ReadText(errFile);
  result.console = place == Place::kOwnSession ? result.err : terminal;
  return result;
}

TerminalResult Run(const std::filesystem::path& dir, std::vector<std::string> command, std::vector<std::string> env,
                   const RunOptions& options, Place place) {
  // Lives until Finish has read both files into the result; its destructor then removes them.
  TempDir capture;
  const auto outFile = capture / "stdout";
  const auto errFile = capture / "stderr";
  const Spawned s = Spawn(dir, std::move(command), std::move(env), options, outFile, errFile, place);
  return Finish(s, options, outFile, errFile, place);
}

std::vector<std::string> Joined(std::vector<std::string> command, const std::vector<std::string>& args) {
  command.insert(command.end(), args.begin(), args.end());
  return command;
}

}  // namespace

bool AwaitText(const Session& session, std::string_view text) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // The whole output so far is searched on each turn, so a text shown before the call matches at
  // once. To await a second showing of the same prompt, search for something that differs.
  while (session.console().find(text) == std::string::npos) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

ToolResult RunTool(const std::filesystem::path& dir, const std::vector<std::string>& args,
                      const RunOptions& options) {
  // The conversion to ToolResult drops `err`, which loses nothing here: without a terminal,
  // `console` holds the same text.
  return Run(dir, Joined(ToolCommand(ToolOf(options)), args), {}, options, Place::kOwnSession);
}

TerminalResult RunToolOnTerminal(const std::filesystem::path& dir,
                                    const std::vector<std::string>& args,
                                    const RunOptions& options) {
  return Run(dir, Joined(ToolCommand(ToolOf(options)), args), {}, options, Place::kRawTerminal);
}

ToolResult RunShell(const std::filesystem::path& dir, const std::string& script, const RunOptions& options,
                    bool onTerminal) {
  // $VERSLAB is the tool's path alone, without the words of VERSLAB_TEST_LAUNCHER. An entry for
  // VERSLAB in options.env would replace it.
  return Run(dir, {"/bin/bash", "-c", script}, {"VERSLAB=" + ToolOf(options)}, options,
             onTerminal ? Place::kShellTerminal : Place::kOwnSession);
}

}  // namespace verslab::testing
