// What the renderers read of a finished lyric, in one place: the words as
// clean UTF-8, the stamps, and when each line and syllable ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "timed/timed_lyric.h"

namespace verslab::formats::detail {

inline std::string_view TextOf(const timed::Syllable& syllable) { return syllable.bytes; }
inline std::string_view TitleOf(const timed::TimedLyric& lyric) { return lyric.titleBytes; }
inline std::string_view ArtistOf(const timed::TimedLyric& lyric) { return lyric.artistBytes; }

// The lyric holds no ends yet: a line of words lasts until the next line,
// the last one a few seconds past its last syllable.
inline std::uint32_t LineEndOf(const timed::LineList& lines, std::size_t i) {
  const timed::TimedLine line = lines[i];
  const std::uint32_t last = line.syllables.empty() ? line.centiseconds : line.syllables.back().centiseconds;
  if (i + 1 < lines.size() && lines[i + 1].centiseconds > last) return lines[i + 1].centiseconds;
  constexpr std::uint32_t kLastLineHolds = 300;
  return line.syllables.empty() ? last : last + kLastLineHolds;
}

// A syllable lasts until the next one starts, the last until its line ends.
inline std::uint32_t SyllableEndOf(const timed::TimedLine& line, std::size_t i, std::uint32_t lineEnd) {
  return i + 1 < line.syllables.size() ? line.syllables[i + 1].centiseconds : lineEnd;
}

// The song's length, or where its last line ends when that is not known.
inline std::uint32_t LengthOf(const timed::TimedLyric& lyric) {
  if (lyric.lengthCentiseconds > 0 || lyric.lines.empty()) return lyric.lengthCentiseconds;
  return LineEndOf(lyric.lines, lyric.lines.size() - 1);
}

}  // namespace verslab::formats::detail
