/*
 * Writes the usage table piece by piece, stopping at the first write that reports the break key.
 */
#include "frontend/usage_screen.h"

#include "frontend/messages.h"

namespace verslab {

AfterWrite ShowUsage(ConsoleText& console) {
  for (const messages::UsagePiece& piece : messages::kUsageScreen) {
    // With -1 the colour set earlier stays.
    if (piece.colour >= 0) console.SetForeground(static_cast<std::uint8_t>(piece.colour));
    const AfterWrite written = piece.lineEnd ? console.WriteLine(piece.text) : console.Write(piece.text);
    if (written == AfterWrite::kBreakKey) return written;
  }
  return AfterWrite::kGoOn;
}

}  // namespace verslab
