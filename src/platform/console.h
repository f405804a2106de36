// The console: the terminal (or console window) when there is one, else the
// standard error stream; never the standard output stream. A write never
// fails a run: what cannot be shown is dropped. Every write is followed by
// the break-key test, whose answer the caller acts on.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace verslab::console {

inline constexpr std::string_view LineEnd = "\r\n";

enum class [[nodiscard]] AfterWrite { kGoOn, kBreakKey };

void Open();
bool IsTerminal();

AfterWrite Write(std::string_view text);
// `text` and a line end, as one write.
AfterWrite WriteLine(std::string_view text = {});
// `before`, the file name `name`, `after` and a line end. On a terminal the
// name shows in its display form, so that no byte of it acts on the screen.
AfterWrite WriteNameLine(std::string_view before, std::string_view name, std::string_view after);

// Foreground colour n (0..15) of the PC palette; nothing where the console
// cannot show colours.
void SetForeground(std::uint8_t n);
// Back to the colour found at start, if one was set. Async-signal-safe.
void RestoreColour();

// What the break key's handler does. Async-signal-safe.
void RequestBreak();

// The display form of a file name: control characters in caret notation
// (0x00..0x1F as ^@..^_, 0x7F as ^?) and the C1 controls as <80>..<9F>,
// which are the bytes 0x80..0x9F in a single-byte locale and the characters
// U+0080..U+009F (C2 80..C2 9F) in a UTF-8 one. Other bytes are kept.
std::string DisplayName(std::string_view name, bool utf8);

}  // namespace verslab::console
