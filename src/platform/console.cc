#include "platform/console.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <csignal>

#include "platform/run_end.h"
#include "platform/write_all.h"

namespace verslab::console {

namespace {

int consoleFd = STDERR_FILENO;
bool isTerminal = false;
// Touched by signal handlers, hence sig_atomic_t.
volatile std::sig_atomic_t breakRequested = 0;
volatile std::sig_atomic_t colourSet = 0;

// The console never fails a run: what it cannot show is dropped.
void WriteRaw(std::string_view text) { WriteAll(consoleFd, {text}); }

void ActOnBreak() {
  if (breakRequested == 0) return;
  breakRequested = 0;
  if (isTerminal) tcflush(consoleFd, TCIFLUSH);  // drop the keys typed ahead
  WriteRaw("^C\r\n");
  EndRun(kBreakStatus);
}

}  // namespace

void Open() {
  // A standard stream that the caller closed is held open on /dev/null, so
  // that no file of the run takes its number: the failure report written to
  // descriptor 1 would otherwise land in the lyric file.
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) < 0 && open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY) < 0) break;
  }
  const int tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty >= 0) consoleFd = tty;
  isTerminal = isatty(consoleFd) == 1;
}

bool IsTerminal() { return isTerminal; }

void Write(std::string_view text) {
  WriteRaw(text);
  ActOnBreak();
}

void WriteLine(std::string_view a, std::string_view b, std::string_view c) {
  // One write, and no allocation: a message shows even when memory is short.
  WriteAll(consoleFd, {a, b, c, LineEnd});
  ActOnBreak();
}

void WriteLineEnd() { Write(LineEnd); }

void SetForeground(std::uint8_t n) {
  if (!isTerminal) return;
  // PC palette order (blue before red) to ANSI order (red before blue).
  static constexpr std::array<std::string_view, 16> kSgr = {
      "\x1b[30m", "\x1b[34m", "\x1b[32m", "\x1b[36m", "\x1b[31m", "\x1b[35m",
      "\x1b[33m", "\x1b[37m", "\x1b[90m", "\x1b[94m", "\x1b[92m", "\x1b[96m",
      "\x1b[91m", "\x1b[95m", "\x1b[93m", "\x1b[97m"};
  WriteRaw(kSgr[n % 16]);
  colourSet = 1;
}

void RestoreColour() {
  if (colourSet == 0) return;
  colourSet = 0;
  WriteRaw("\x1b[39m");
}

void RequestBreak() { breakRequested = 1; }

}  // namespace verslab::console
