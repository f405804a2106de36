// The code tables, made by make_tables.py from glibc's charmaps.
#pragma once

#include <array>
#include <cstdint>

namespace verslab::encodings::tables {

// The code points of the bytes 80 to FF; 0 where the encoding has none.
using HighHalf = std::array<char16_t, 128>;

// A cell past the BMP: its index in the grid and its code point.
struct WideCell {
  std::uint32_t at;
  char32_t codePoint;
};

// A double-byte encoding: the single bytes from 80 up, then a dense grid of
// lead by trail byte (0: no character; FFFE: the code point is in `wide`).
struct DoubleByte {
  HighHalf single;
  std::uint8_t leadLow, leadHigh, trailLow, trailHigh;
  const char16_t* cells;
  const WideCell* wide;
  unsigned wideCount;
};

struct FourByteRun {
  std::uint32_t first;
  char16_t codePoint;
  std::uint16_t length;
};

extern const HighHalf kWindows1250, kWindows1251, kWindows1252, kWindows1253, kWindows1254, kWindows1255,
    kWindows1256, kWindows1257, kWindows1258, kIso8859_1, kIso8859_2, kIso8859_5, kIso8859_7, kIso8859_9,
    kIso8859_13, kIso8859_15, kKoi8R, kKoi8U, kCp866, kCp437, kCp850, kTis620, kWindows874;

// A letter and a combining mark, and the one character they compose.
struct Composition {
  char16_t letter, mark, composed;
};

extern const DoubleByte kShiftJis, kEucJp, kGb18030, kBig5, kCp949;
extern const char16_t kEucJpSupplement[94 * 94];
extern const FourByteRun kGb18030Runs[];
extern const unsigned kGb18030RunCount;
// Sorted by letter, then mark.
extern const Composition kWindows1258Compositions[];
extern const unsigned kWindows1258CompositionCount;

}  // namespace verslab::encodings::tables
