// The console: the controlling terminal when there is one, else the standard
// error stream; never the standard output stream. Writes are unbuffered and a
// failing write is ignored. After every write a pending break key ends the run.
#pragma once

#include <cstdint>
#include <string_view>

namespace verslab::console {

inline constexpr std::string_view LineEnd = "\r\n";

void Open();
bool IsTerminal();

// Writes `text`, then acts on a break key pressed meanwhile.
void Write(std::string_view text);
// The pieces and the line end, as one line.
void WriteLine(std::string_view a, std::string_view b = {}, std::string_view c = {});
void WriteLineEnd();

// Foreground colour n (0..15) of the PC palette, on a terminal only.
void SetForeground(std::uint8_t n);

// For the stop path: back to the terminal's own colour if one was set.
// Async-signal-safe.
void RestoreColour();

// Async-signal-safe: what the break key's handler does.
void RequestBreak();

}  // namespace verslab::console
