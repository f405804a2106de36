#include "frontend/usage_screen.h"

#include "frontend/messages.h"

namespace verslab {

console::AfterWrite ShowUsage() {
  for (const messages::UsagePiece& piece : messages::kUsageScreen) {
    if (piece.colour >= 0) console::SetForeground(static_cast<std::uint8_t>(piece.colour));
    const console::AfterWrite written = piece.lineEnd ? console::WriteLine(piece.text) : console::Write(piece.text);
    if (written == console::AfterWrite::kBreakKey) return written;
  }
  return console::AfterWrite::kGoOn;
}

}  // namespace verslab
