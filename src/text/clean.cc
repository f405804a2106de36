#include "text/clean.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <utility>

namespace verslab::text {

bool IsLeftOut(char32_t c) {
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;
  if (c < 0xAD) return false;
  // Most words' scripts hold none: Latin, Greek, Cyrillic, Hebrew, and
  // everything from the kana to the Hangul.
  if ((c > 0xAD && c < 0x600) || (c > 0x206F && c < 0xFEFF)) return false;
  // Unicode's format characters (general category Cf) but the joiners, and
  // the line and paragraph separators.
  constexpr std::array<std::pair<char32_t, char32_t>, 20> kLeftOut = {{
      {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},
      {0x070F, 0x070F},   {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x180E, 0x180E},
      {0x200B, 0x200B},   {0x200E, 0x200F},   {0x2028, 0x202E},   {0x2060, 0x2064},
      {0x2066, 0x206F},   {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD},
      {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A},
  }};
  if (c >= 0xE0000 && c <= 0xE007F) return true;  // tag characters
  // The ranges are in order: the last that starts at or before `c`.
  const auto after = std::upper_bound(kLeftOut.begin(), kLeftOut.end(), c,
                                      [](char32_t v, const auto& range) { return v < range.first; });
  return after != kLeftOut.begin() && c <= std::prev(after)->second;
}

}  // namespace verslab::text
