// What verslab's Windows host files share with each other and with their
// tests: the console, the colour arithmetic with its seam, and the break
// handler with its flag; and, through shared.h, what both programs' hosts
// share.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"
#include "platform/win32/shared.h"

namespace verslab::win32 {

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
