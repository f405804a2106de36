/*
 * Rewrites the bytes of a file name that would act on a terminal as visible text. Both entry
 * points read the name from the left with the same two tests, one for single control bytes and one
 * for characters shown in angle brackets, so the yes-or-no answer and the rewritten name agree. No
 * state is kept between calls.
 */
#include "names/display_name.h"

namespace verslab::names {

namespace {

// Past the end this gives 0, which lies in none of the ranges TaggedAt tests, so a sequence cut
// short by the end of the name matches nothing.
unsigned char At(std::string_view name, std::size_t i) {
  return i < name.size() ? static_cast<unsigned char>(name[i]) : 0;
}

// The code point shown as <XX> or <XXXX> that starts at `i`, and its length
// in bytes; length 0 for none.
struct Tagged {
  unsigned codePoint = 0;
  std::size_t length = 0;
};

Tagged TaggedAt(std::string_view name, std::size_t i, bool utf8) {
  const unsigned char b = At(name, i);
  if (!utf8) return b >= 0x80 && b <= 0x9F ? Tagged{b, 1} : Tagged{};
  if (b == 0xC2 && At(name, i + 1) >= 0x80 && At(name, i + 1) <= 0x9F) return {At(name, i + 1), 2};
  if (b == 0xE2) {
    const unsigned second = At(name, i + 1);
    const unsigned third = At(name, i + 2);
    const bool embedding = second == 0x80 && third >= 0xAA && third <= 0xAE;  // U+202A..U+202E
    const bool isolate = second == 0x81 && third >= 0xA6 && third <= 0xA9;    // U+2066..U+2069
    // The last two bytes carry six bits each: E2 80 AE gives 0x2000 | 0 | 0x2E = 0x202E, and E2 81
    // A6 gives 0x2000 | 0x40 | 0x26 = 0x2066.
    if (embedding || isolate) return {0x2000u | ((second & 0x3Fu) << 6) | (third & 0x3Fu), 3};
  }
  return {};
}

bool IsCaret(unsigned char b) { return b < 0x20 || b == 0x7F; }

}  // namespace

bool NeedsDisplayForm(std::string_view name, bool utf8) {
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (IsCaret(At(name, i)) || TaggedAt(name, i, utf8).length != 0) return true;
  }
  return false;
}

std::string DisplayName(std::string_view name, bool utf8) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string shown;
  shown.reserve(name.size());
  for (std::size_t i = 0; i < name.size();) {
    const unsigned char b = At(name, i);
    if (IsCaret(b)) {
      shown += '^';
      // Flipping this one bit turns 0x1B into '[' and 0x7F into '?'.
      shown += static_cast<char>(b ^ 0x40);
      ++i;
      continue;
    }
    const Tagged tagged = TaggedAt(name, i, utf8);
    if (tagged.length == 0) {
      shown += name[i++];
      continue;
    }
    shown += '<';
    // Four digits from shift 12 or two from shift 4: 0x202E gives 202E, 0x9B gives 9B.
    for (int shift = tagged.codePoint > 0xFF ? 12 : 4; shift >= 0; shift -= 4) shown += kHex[(tagged.codePoint >> shift) & 0xF];
    shown += '>';
    i += tagged.length;
  }
  return shown;
}

}  // namespace verslab::names
