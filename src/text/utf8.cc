#include "text/utf8.h"

#include <cstdint>

namespace verslab::text {

namespace {

// The code point at the start of `text`, or, where no well-formed sequence
// starts there, how many bytes its longest well-formed start takes (at
// least one): the part a reader shows as one U+FFFD.
struct Scan {
  Decoded decoded;
  std::size_t illFormed = 0;
};

Scan ScanFirst(std::string_view text, Surrogates surrogates) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  const std::uint8_t lead = byte(0);
  if (lead < 0x80) return {{lead, 1}};
  std::size_t length = 0;
  char32_t c = 0;
  // The bounds of the second byte, which rule out the overlong forms, the
  // surrogates and what lies past U+10FFFF.
  std::uint8_t low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    c = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    c = lead & 0x0Fu;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED && surrogates == Surrogates::kRefused) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    c = lead & 0x07u;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {{}, 1};
  }
  std::size_t i = 1;
  for (; i < length && i < text.size(); ++i) {
    const std::uint8_t b = byte(i);
    if (b < (i == 1 ? low : 0x80) || b > (i == 1 ? high : 0xBF)) return {{}, i};
    c = (c << 6) | (b & 0x3Fu);
  }
  if (i < length) return {{}, i};
  return {{c, length}};
}

}  // namespace

Decoded DecodeFirst(std::string_view text, Surrogates surrogates) {
  if (text.empty()) return {};
  return ScanFirst(text, surrogates).decoded;
}

Decoded DecodeReplacing(std::string_view text) {
  if (text.empty()) return {};
  const Scan scan = ScanFirst(text, Surrogates::kRefused);
  if (scan.decoded.length != 0) return scan.decoded;
  return {kReplacement, scan.illFormed};
}

bool IsValid(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    const Decoded d = DecodeFirst(text.substr(pos));
    if (d.length == 0) return false;
    pos += d.length;
  }
  return true;
}

}  // namespace verslab::text
