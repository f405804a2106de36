#include "platform/console.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <string>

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
void WriteRaw(const char* data, std::size_t size) { WriteAll(consoleFd, data, size); }

void ActOnBreak() {
  if (breakRequested == 0) return;
  breakRequested = 0;
  if (isTerminal) tcflush(consoleFd, TCIFLUSH);  // drop the keys typed ahead
  WriteRaw("^C\r\n", 4);
  EndRun(kBreakStatus);
}

}  // namespace

void Open() {
  const int tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty >= 0) consoleFd = tty;
  isTerminal = isatty(consoleFd) == 1;
}

bool IsTerminal() { return isTerminal; }

void Write(std::string_view text) {
  WriteRaw(text.data(), text.size());
  ActOnBreak();
}

void WriteLine(std::string_view a, std::string_view b, std::string_view c) {
  std::string line;
  line.reserve(a.size() + b.size() + c.size() + LineEnd.size());
  line.append(a).append(b).append(c).append(LineEnd);
  Write(line);
}

void WriteLineEnd() { Write(LineEnd); }

void SetForeground(std::uint8_t n) {
  if (!isTerminal) return;
  // PC palette order (blue before red) to ANSI order (red before blue).
  static constexpr std::array<int, 16> kSgr = {30, 34, 32, 36, 31, 35, 33, 37,
                                               90, 94, 92, 96, 91, 95, 93, 97};
  const std::string code = "\x1b[" + std::to_string(kSgr[n % 16]) + "m";
  WriteRaw(code.data(), code.size());
  colourSet = 1;
}

void RestoreColour() {
  if (colourSet == 0) return;
  colourSet = 0;
  WriteRaw("\x1b[39m", 5);
}

void RequestBreak() { breakRequested = 1; }

}  // namespace verslab::console
