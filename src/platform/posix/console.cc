// The console on POSIX: the controlling terminal (/dev/tty) when there is
// one, else standard error; colours as SGR codes. And standard output, the
// failure report's way out.
#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/posix/posix_host.h"
#include "platform/posix/shared.h"
#include "platform/posix/write_all.h"

namespace verslab {

namespace {

int consoleFd = STDERR_FILENO;
// Read by the stop signals' handler too.
std::atomic<bool> colourSet{false};

std::string_view Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// A terminal that has no description, or says it is dumb, prints colour
// codes as text.
bool TerminalShowsColours() {
  const std::string_view term = Env("TERM");
  return !term.empty() && term != "dumb";
}

}  // namespace

namespace posix {

std::atomic<bool> breakKeyPressed{false};

void RestoreStartingColour() {
  static constexpr std::string_view kDefault[] = {"\x1b[39m"};
  if (colourSet.exchange(false)) WriteAll(consoleFd, kDefault);
}

ConsoleTraits OpenConsole(bool& colours) {
  // A standard stream that the caller closed is held open on /dev/null, so
  // that no file of the run takes its number: the failure report written to
  // descriptor 1 would otherwise land in the lyric file.
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) < 0 && open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY) < 0) break;
  }
  const int tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty >= 0) consoleFd = tty;
  ConsoleTraits traits;
  traits.terminal = isatty(consoleFd) == 1;
  traits.utf8Names = LocaleIsUtf8();
  colours = traits.terminal && TerminalShowsColours();
  return traits;
}

}  // namespace posix

AfterWrite PosixHost::WriteConsole(std::span<const std::string_view> pieces) {
  (void)WriteAll(consoleFd, pieces);
  return posix::breakKeyPressed.exchange(false) ? AfterWrite::kBreakKey : AfterWrite::kGoOn;
}

void PosixHost::SetForeground(std::uint8_t n) {
  if (!colours_) return;
  // PC palette order (blue before red) to ANSI order (red before blue).
  static constexpr std::array<std::string_view, 16> kSgr = {
      "\x1b[30m", "\x1b[34m", "\x1b[32m", "\x1b[36m", "\x1b[31m", "\x1b[35m",
      "\x1b[33m", "\x1b[37m", "\x1b[90m", "\x1b[94m", "\x1b[92m", "\x1b[96m",
      "\x1b[91m", "\x1b[95m", "\x1b[93m", "\x1b[97m"};
  const std::string_view code[] = {kSgr[n % 16]};
  (void)WriteAll(consoleFd, code);
  colourSet = true;
}

void PosixHost::RestoreColour() { posix::RestoreStartingColour(); }

void PosixHost::DropTypedAhead() {
  if (isatty(consoleFd) != 1) return;
  // Only the terminal's foreground job owns its input; and with SIGTTOU
  // blocked a race with a job change cannot stop the run.
  sigset_t ttou, saved;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  sigprocmask(SIG_BLOCK, &ttou, &saved);
  if (tcgetpgrp(consoleFd) == getpgrp()) tcflush(consoleFd, TCIFLUSH);
  sigprocmask(SIG_SETMASK, &saved, nullptr);
}

void PosixHost::WriteReport(std::string_view line) {
  const std::string_view pieces[] = {line};
  (void)WriteAll(STDOUT_FILENO, pieces);
}

}  // namespace verslab
