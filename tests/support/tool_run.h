// The one process harness of the whole-tool tests: runs the built verslab
// binary as a user would, or a shell that runs it, in its own session (no
// controlling terminal, so the console is its standard error) or on a
// pseudo-terminal, with the default signal dispositions, and collects what it
// left behind. VERSLAB_TEST_TOOL and VERSLAB_TEST_LAUNCHER put another build
// in its place, such as the Windows one under wine.
#pragma once

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "support/kar_builder.h"

namespace verslab::testing {

// A binary under test: `built`, the one built with the tests, or the one
// that the environment variable `variable` names (a 32-bit build, the
// Windows one under wine).
std::string ToolPath(const char* variable, const char* built);
// verslab's: VERSLAB_TEST_TOOL.
std::string ToolPath();

// The harness could not start the tool: a failure of the test, never a
// status of the tool. `step` says what it was doing, `error` is errno.
struct HarnessError : std::runtime_error {
  HarnessError(const std::string& step, int error);
  std::string step;
  int error;
};

// Why `user` could not run `tool` in `dir`, or "" when it can.
std::string UnreachableFor(uid_t user, const std::filesystem::path& tool, const std::filesystem::path& dir);

struct ToolResult {
  int status = -1;      // exit status, or -1 when killed by a signal
  int signal = 0;       // the signal that killed it, if one did
  std::string console;  // what went to standard error
  std::string out;      // what went to standard output
};

// A fresh directory under the system's temporary one, removed at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// Folders nested in `dir` deeper than one name may reach on the host (30 of
// 200 characters, over 6000 in all), made a folder at a time.
class DeepFolders {
 public:
  explicit DeepFolders(const std::filesystem::path& dir);
  ~DeepFolders();
  DeepFolders(const DeepFolders&) = delete;
  DeepFolders& operator=(const DeepFolders&) = delete;
  // The name of the deepest from `dir`, ending in '/'.
  const std::string& relative() const { return relative_; }
  // Runs `use` in the deepest, as the current folder.
  void Inside(const std::function<void()>& use) const;

 private:
  std::string relative_;
  int deepest_ = -1;
};

// A running tool or shell, for the test to watch and to type into.
struct Session {
  std::function<std::string()> console;        // what it has shown so far
  std::function<void(std::string_view)> type;  // keys typed on its terminal, if it has one
};
// Waits until `text` shows on the session's console; false after 20 s.
bool AwaitText(const Session& session, std::string_view text);

struct RunOptions {
  std::vector<std::string> env;  // NAME=value, added to a minimal environment or replacing its NAME
  std::vector<std::string> unsetEnv;  // names taken out of that environment
  rlim_t dataLimit = RLIM_INFINITY;      // RLIMIT_DATA of the run, in bytes
  rlim_t fileSizeLimit = RLIM_INFINITY;  // RLIMIT_FSIZE of the run, in bytes
  uid_t user = 0;                        // when not 0, the run drops to this user (and group)
  std::filesystem::path tool;            // when not empty, the binary to run instead of ToolPath()
  bool closedStreams = false;            // start with descriptors 0, 1 and 2 closed
  int stdoutFd = -1;                     // standard output into this descriptor, not into `out`
  bool errorsOnTerminal = false;         // on a terminal, standard error is the terminal too
  bool inheritSignals = false;           // the harness's own signal dispositions and mask, not the defaults
  // Called with the child's pid once it runs.
  std::function<void(pid_t, const Session&)> whileRunning;
};

// Runs the tool (verslab, or options.tool) with `args` and `dir` as its
// working directory; throws
// HarnessError when the tool could not be started.
ToolResult RunTool(const std::filesystem::path& dir, const std::vector<std::string>& args,
                      const RunOptions& options = {});

// The same on a pseudo-terminal in raw mode, which becomes the run's
// controlling terminal: `console` is every byte that reached the terminal,
// while standard output and standard error still go to files (`out`, and
// `err` below; standard error goes to the terminal with errorsOnTerminal).
struct TerminalResult : ToolResult {
  std::string err;
};
TerminalResult RunToolOnTerminal(const std::filesystem::path& dir,
                                    const std::vector<std::string>& args,
                                    const RunOptions& options = {});

// `bash -c script` in `dir`, with $VERSLAB naming the tool. On a terminal, a
// pseudo-terminal in its ordinary (cooked) mode, which holds all three
// standard streams and is the console.
ToolResult RunShell(const std::filesystem::path& dir, const std::string& script, const RunOptions& options = {},
                    bool onTerminal = false);

// The user that the permission cases run as.
inline constexpr uid_t kNobody = 65534;

// Bytes and modification time of a file, to show that a run left it alone.
struct Snapshot {
  explicit Snapshot(const std::filesystem::path& file);
  friend bool operator==(const Snapshot&, const Snapshot&) = default;
  Bytes bytes;
  std::int64_t modified = 0;  // in nanoseconds
};

Bytes ReadFile(const std::filesystem::path& file);
void WriteFile(const std::filesystem::path& file, const Bytes& bytes);
std::string ReadText(const std::filesystem::path& file);

}  // namespace verslab::testing
