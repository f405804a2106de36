// What the Windows host's files share with each other and with their tests:
// names between UTF-8 and UTF-16, the system's form of a name, the command
// line's split, the console, the colour arithmetic with its seam, and the
// break handler with its flag.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"

namespace verslab::win32 {

// A name may hold a lone surrogate, which UTF-8 cannot: it travels as WTF-8
// (the surrogate's own code point in three bytes), so that every name the
// system can hold comes back to it unchanged.
std::string Wtf8FromWide(std::wstring_view wide);
std::wstring WideFromWtf8(std::string_view text);

// The next code point of `text` from `pos`, which it moves past it. A lone
// surrogate in WTF-8 comes back as itself; a byte that starts no UTF-8
// sequence as U+FFFD, alone.
char32_t NextCodePoint(std::string_view text, std::size_t& pos);
// The same for the screen: a lone surrogate shows as U+FFFD.
char32_t NextShownCodePoint(std::string_view text, std::size_t& pos);
// Puts `c` as UTF-16 at `out` (room for two units); returns the units put.
std::size_t PutUtf16(char32_t c, wchar_t* out);
// Puts `c` as UTF-8 at `out` (room for four bytes); returns the bytes put.
std::size_t PutUtf8(char32_t c, char* out);

// The name as the system takes it whatever its length: the full path with
// the \\?\ prefix (\\?\UNC\ for a share); device names and names that carry
// a prefix already stay as they are.
std::wstring SystemPath(std::string_view name);
std::wstring LongPathForm(std::wstring_view fullPath);

// The arguments after the program's name, split by the system's rules.
std::vector<std::string> SplitCommandLine(const wchar_t* commandLine);

// Foreground n (0..15) on the background, and every other bit, of the
// attribute found at start.
constexpr std::uint16_t ForegroundAttribute(std::uint16_t atStart, std::uint8_t n) {
  return static_cast<std::uint16_t>((atStart & 0xFFF0u) | (n & 0x0Fu));
}

// The two attribute calls of the console, replaceable so that tests can
// watch what the colours do.
struct AttributeCalls {
  bool (*read)(void* console, std::uint16_t& attribute);
  bool (*write)(void* console, std::uint16_t attribute);
};
// Puts `calls` in place of the ones in use, and returns those.
AttributeCalls ReplaceAttributeCalls(AttributeCalls calls);
// Takes the attribute of `console` as the colour found at start, which
// colours are set against and which every end restores; false when
// `console` has none.
bool TakeStartingAttribute(void* console);

// Sets up the console, and holds closed standard streams, so that no file of
// the run takes their place. Colours are set against the attribute found on
// a console window at start.
ConsoleTraits OpenConsole();

// Set by the break key's handler, taken by the next console write.
extern std::atomic<bool> breakKeyPressed;
static_assert(std::atomic<bool>::is_always_lock_free, "touched by the handler's thread");

// For the operating system's break: takes the console's lock for good, so
// that nothing more of the tool's text appears, and restores the colour
// found at start.
void SilenceConsole();

// The console's control handler, as SetConsoleCtrlHandler calls it.
int __stdcall OnConsoleControl(unsigned long event);

}  // namespace verslab::win32
