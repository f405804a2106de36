// UTF-8, one codec for every part that reads or writes it: the hosts'
// names and the engine's words. Pure.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace verslab::text {

// The code point at the start of a text, and how many bytes it takes.
struct Decoded {
  char32_t codePoint = 0;
  std::size_t length = 0;  // 0: no well-formed sequence starts there
};

enum class Surrogates {
  kRefused,   // UTF-8 proper
  kAccepted,  // WTF-8: a lone surrogate of a Windows name in three bytes
};

// The shortest form only: no overlong sequence, nothing past U+10FFFF.
Decoded DecodeFirst(std::string_view text, Surrogates surrogates = Surrogates::kRefused);

// The same, but where no well-formed sequence starts: U+FFFD for the
// longest well-formed start of one (at least a byte), as browsers read it.
Decoded DecodeReplacing(std::string_view text);

bool IsValid(std::string_view text);

// Puts `c` at `out` (room for four bytes); returns the bytes put. Inline:
// words are encoded a character at a time.
inline std::size_t Encode(char32_t c, char* out) {
  const auto put = [&](std::size_t i, char32_t bits) { out[i] = static_cast<char>(bits); };
  if (c < 0x80) {
    put(0, c);
    return 1;
  }
  if (c < 0x800) {
    put(0, 0xC0 | (c >> 6));
    put(1, 0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    put(0, 0xE0 | (c >> 12));
    put(1, 0x80 | ((c >> 6) & 0x3F));
    put(2, 0x80 | (c & 0x3F));
    return 3;
  }
  put(0, 0xF0 | (c >> 18));
  put(1, 0x80 | ((c >> 12) & 0x3F));
  put(2, 0x80 | ((c >> 6) & 0x3F));
  put(3, 0x80 | (c & 0x3F));
  return 4;
}

inline void Append(char32_t c, std::string& out) {
  char bytes[4];
  out.append(bytes, Encode(c, bytes));
}

inline constexpr char32_t kReplacement = 0xFFFD;

}  // namespace verslab::text
