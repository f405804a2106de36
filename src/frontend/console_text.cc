#include "frontend/console_text.h"

#include <array>

#include "frontend/messages.h"

namespace verslab {

namespace {

bool IsC1(std::string_view name, std::size_t i, bool utf8) {
  const auto b = static_cast<unsigned char>(name[i]);
  if (!utf8) return b >= 0x80 && b <= 0x9F;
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

AfterWrite ConsoleText::Write(std::string_view text) { return host_.WriteConsole(std::array{text}); }

AfterWrite ConsoleText::WriteLine(std::string_view text) {
  return host_.WriteConsole(std::array{text, messages::kLineEnd});
}

AfterWrite ConsoleText::WriteNameLine(std::string_view before, std::string_view name, std::string_view after) {
  // The plain name needs no memory: a message shows even when it is short.
  if (!traits_.terminal || !NeedsDisplayForm(name, traits_.utf8Names)) {
    return host_.WriteConsole(std::array{before, name, after, messages::kLineEnd});
  }
  const std::string shown = DisplayName(name, traits_.utf8Names);
  return host_.WriteConsole(std::array{before, std::string_view(shown), after, messages::kLineEnd});
}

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

}  // namespace verslab
