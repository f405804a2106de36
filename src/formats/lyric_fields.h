// What the renderers read of a finished lyric, in one place: the words as
// clean UTF-8, the stamps, and when each line and syllable ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "timed/timed_lyric.h"

namespace verslab::formats::detail {

inline std::string_view TextOf(const timed::Syllable& syllable) { return syllable.text; }
// A line's syllables' texts, which lie back to back in the lyric's store.
inline std::string_view TextOf(const timed::TimedLine& line) { return line.syllables.Joined(); }
inline std::string_view TitleOf(const timed::TimedLyric& lyric) { return lyric.title; }
inline std::string_view ArtistOf(const timed::TimedLyric& lyric) { return lyric.artist; }

inline std::uint32_t LineEndOf(const timed::LineList& lines, std::size_t i) { return lines[i].endCentiseconds; }

inline std::uint32_t SyllableEndOf(const timed::TimedLine& line, std::size_t i, std::uint32_t) {
  return line.syllables[i].endCentiseconds;
}

// The song's length, or where its last line ends when that is not known.
inline std::uint32_t LengthOf(const timed::TimedLyric& lyric) {
  if (lyric.lengthCentiseconds > 0 || lyric.lines.empty()) return lyric.lengthCentiseconds;
  return lyric.lines.back().endCentiseconds;
}

}  // namespace verslab::formats::detail
