/*
 * Sends text to the host's console and tells the caller after each write whether a break was
 * requested. Open fetches the traits that decide whether names are rewritten and colours set, so
 * it must run before the other calls can follow the real console. Writes go through Put, which
 * ends with the break test. Two atomic flags carry the break request and the colour state between
 * ordinary code and the break handlers.
 */
#include "platform/console.h"

#include <algorithm>
#include <array>
#include <atomic>

#include "platform/host.h"

namespace verslab::console {

namespace {

// Set by the break handlers, which may run on a signal or a thread of their
// own: lock-free, so that a handler may touch them.
std::atomic<bool> breakRequested{false};
std::atomic<bool> colourSet{false};
static_assert(std::atomic<bool>::is_always_lock_free);

host::ConsoleTraits traits;

AfterWrite TestBreak() {
  // Reading and clearing are one step, so a request that arrives meanwhile is kept for the next
  // test. Several requests before one test count as a single break.
  return breakRequested.exchange(false) ? AfterWrite::kBreakKey : AfterWrite::kGoOn;
}

template <std::size_t N>
AfterWrite Put(const std::array<std::string_view, N>& pieces) {
  host::WriteConsole(pieces);
  return TestBreak();
}

bool IsC1(std::string_view name, std::size_t i, bool utf8) {
  const auto b = static_cast<unsigned char>(name[i]);
  if (!utf8) return b >= 0x80 && b <= 0x9F;
  // The second byte must lie inside the name; DisplayName relies on this when it steps on to that
  // byte.
  return b == 0xC2 && i + 1 < name.size() && static_cast<unsigned char>(name[i + 1]) >= 0x80 &&
         static_cast<unsigned char>(name[i + 1]) <= 0x9F;
}

bool NeedsDisplayForm(std::string_view name, bool utf8) {
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto b = static_cast<unsigned char>(name[i]);
    if (b < 0x20 || b == 0x7F || IsC1(name, i, utf8)) return true;
  }
  return false;
}

}  // namespace

void Open() { traits = host::OpenConsole(); }

bool IsTerminal() { return traits.terminal; }

AfterWrite Write(std::string_view text) { return Put(std::array{text}); }

AfterWrite WriteLine(std::string_view text) { return Put(std::array{text, LineEnd}); }

AfterWrite WriteNameLine(std::string_view before, std::string_view name, std::string_view after) {
  // The plain name needs no memory: a message shows even when it is short.
  if (!traits.terminal || !NeedsDisplayForm(name, traits.utf8Names)) {
    return Put(std::array{before, name, after, LineEnd});
  }
  // Kept in a local because the piece passed to Put is only a view of it.
  const std::string shown = DisplayName(name, traits.utf8Names);
  return Put(std::array{before, std::string_view(shown), after, LineEnd});
}

void SetForeground(std::uint8_t n) {
  if (!traits.colours) return;
  // Larger numbers wrap into the palette: 17 sets colour 1.
  host::SetConsoleForeground(static_cast<std::uint8_t>(n % 16));
  colourSet = true;
}

void RestoreColour() {
  // The exchange clears the flag as it reads it, so when ordinary code and a handler both come
  // here, only one of them restores the colour.
  if (colourSet.exchange(false)) host::RestoreConsoleColour();
}

void RequestBreak() { breakRequested = true; }

std::string DisplayName(std::string_view name, bool utf8) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string shown;
  shown.reserve(name.size());
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto b = static_cast<unsigned char>(name[i]);
    if (b < 0x20 || b == 0x7F) {
      shown += '^';
      shown += static_cast<char>(b ^ 0x40);
    } else if (IsC1(name, i, utf8)) {
      // In UTF-8 this skips the C2 lead and takes the second byte, whose value equals the code
      // point: C2 9B shows as <9B>, as the single byte 9B does in the other mode.
      const auto c = static_cast<unsigned char>(utf8 ? name[++i] : name[i]);
      shown += '<';
      shown += kHex[c >> 4];
      shown += kHex[c & 0xF];
      shown += '>';
    } else {
      shown += name[i];
    }
  }
  return shown;
}

}  // namespace verslab::console
