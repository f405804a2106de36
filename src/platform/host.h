// What each host provides to the shared part of the host layer. One file set
// per host implements it (posix/, win32/); nothing outside src/platform uses
// it.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace verslab::host {

struct ConsoleTraits {
  bool terminal = false;   // a screen, not a file or pipe
  bool colours = false;    // it can show colours
  bool utf8Names = false;  // names are UTF-8 (the locale's, or the host's own form)
};

// Sets up the console, and holds closed standard streams, so that no file of
// the run takes their place.
ConsoleTraits OpenConsole();
// Writes the pieces in order, as one write where the host can; allocates
// nothing, fails silently.
void WriteConsole(std::span<const std::string_view> pieces);
void SetConsoleForeground(std::uint8_t n);
// Async-signal-safe; also called from the break handlers.
void RestoreConsoleColour();
// Drops the keys typed ahead, where the run may: never stops the run.
void DropTypedAhead();

// The break handlers, installed at start and kept until the process ends.
void InstallBreakHandlers();
// The failure report's way out; fails silently.
void WriteStandardOutput(std::string_view text);
[[noreturn]] void ExitProcess(int status);

}  // namespace verslab::host
