#include "support/tool_run.h"

#include <fcntl.h>
#include <grp.h>
#include <pty.h>
#include <termios.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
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
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string ToolBinary() {
  const char* tool = std::getenv("VERSLAB_TOOL");
  return tool != nullptr && *tool != '\0' ? tool : VERSLAB_BINARY;
}

Bytes ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string ReadText(const std::filesystem::path& file) {
  const Bytes b = ReadFile(file);
  return std::string(b.begin(), b.end());
}

void WriteFile(const std::filesystem::path& file, const Bytes& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

namespace {

struct Spawned {
  pid_t pid = -1;
  int terminal = -1;  // the pseudo-terminal's master side, if any
};

// The built tool, or another build of it: VERSLAB_TOOL, started by the
// words of VERSLAB_LAUNCHER where that is set (for the Windows build, wine:
// "/usr/bin/env WINEDEBUG=-all /usr/lib/wine/wine64").
std::vector<std::string> ToolCommand() {
  std::vector<std::string> command;
  if (const char* launcher = std::getenv("VERSLAB_LAUNCHER")) {
    std::istringstream words(launcher);
    for (std::string word; words >> word;) command.push_back(word);
  }
  command.push_back(ToolBinary());
  return command;
}

// Starts the tool with `dir` as its working directory, standard input from
// /dev/null and standard output and error into files. Without a terminal it
// runs in a session of its own, so it has no controlling terminal at all.
Spawned Spawn(const std::filesystem::path& dir, const std::vector<std::string>& args,
              const RunOptions& options, const std::filesystem::path& outFile,
              const std::filesystem::path& errFile, bool onTerminal) {
  std::vector<std::string> argStore = ToolCommand();
  argStore.insert(argStore.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argStore) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> envStore = {"PATH=/usr/bin:/bin", "LC_ALL=C", "TERM=xterm"};
  const auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
  for (const std::string& entry : options.env) {
    std::erase_if(envStore, [&](const std::string& e) { return nameOf(e) == nameOf(entry); });
    envStore.push_back(entry);
  }
  for (const std::string& name : options.unsetEnv) {
    std::erase_if(envStore, [&](const std::string& e) { return nameOf(e) == name; });
  }
  std::vector<char*> envp;
  for (auto& e : envStore) envp.push_back(e.data());
  envp.push_back(nullptr);

  Spawned s;
  s.pid = onTerminal ? forkpty(&s.terminal, nullptr, nullptr, nullptr) : fork();
  if (s.pid < 0) throw std::runtime_error("fork failed");
  if (s.pid == 0) {
    if (onTerminal) {
      // Raw, so that the bytes arrive exactly as the tool wrote them.
      termios raw{};
      tcgetattr(STDIN_FILENO, &raw);
      cfmakeraw(&raw);
      tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    } else {
      setsid();
    }
    const int in = open("/dev/null", O_RDONLY);
    const int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || err < 0 || chdir(dir.c_str()) != 0) _exit(121);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    if (options.closedStreams) {
      for (int fd = 0; fd <= 2; ++fd) close(fd);
    }
    if (options.dataLimit != RLIM_INFINITY) {
      const rlimit limit{options.dataLimit, options.dataLimit};
      setrlimit(RLIMIT_DATA, &limit);
    }
    if (options.fileSizeLimit != RLIM_INFINITY) {
      const rlimit limit{options.fileSizeLimit, options.fileSizeLimit};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (options.user != 0 && (setgroups(0, nullptr) != 0 || setgid(options.user) != 0 ||
                              setuid(options.user) != 0)) {
      _exit(123);
    }
    execve(argv[0], argv.data(), envp.data());
    _exit(122);
  }
  return s;
}

// A hung run fails its test instead of the whole suite.
int AwaitExit(pid_t pid, const std::function<void()>& poll = {}, int* killedBy = nullptr) {
  int wstatus = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (waitpid(pid, &wstatus, WNOHANG) == 0) {
    if (poll) poll();
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &wstatus, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (killedBy != nullptr) *killedBy = WIFSIGNALED(wstatus) ? WTERMSIG(wstatus) : 0;
  return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
}

}  // namespace

ToolResult RunVerslab(const std::filesystem::path& dir, const std::vector<std::string>& args,
                      const RunOptions& options) {
  TempDir capture;
  const auto outFile = capture / "stdout";
  const auto consoleFile = capture / "stderr";
  const Spawned s = Spawn(dir, args, options, outFile, consoleFile, false);
  if (options.whileRunning) options.whileRunning(s.pid, consoleFile);
  ToolResult result;
  result.status = AwaitExit(s.pid, {}, &result.signal);
  result.console = ReadText(consoleFile);
  result.out = ReadText(outFile);
  return result;
}

TerminalResult RunVerslabOnTerminal(const std::filesystem::path& dir,
                                    const std::vector<std::string>& args,
                                    const RunOptions& options) {
  TempDir capture;
  const auto outFile = capture / "stdout";
  const auto errFile = capture / "stderr";
  const Spawned s = Spawn(dir, args, options, outFile, errFile, true);
  TerminalResult result;
  fcntl(s.terminal, F_SETFL, fcntl(s.terminal, F_GETFL) | O_NONBLOCK);
  const auto drain = [&] {
    char buffer[4096];
    ssize_t got;
    while ((got = read(s.terminal, buffer, sizeof buffer)) > 0) {
      result.console.append(buffer, static_cast<std::size_t>(got));
    }
  };
  result.status = AwaitExit(s.pid, drain, &result.signal);
  drain();
  close(s.terminal);
  result.out = ReadText(outFile);
  result.err = ReadText(errFile);
  return result;
}

}  // namespace verslab::testing
