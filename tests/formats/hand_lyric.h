// Lyrics made by hand for the renderers' tables.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "timed/timed_lyric.h"

namespace verslab::formats::testing {

inline timed::Syllable S(std::uint32_t centiseconds, std::string_view text) { return {centiseconds, text}; }

// A line of syllables, stamped as its first, or a clearing stamp.
struct HandLine {
  std::vector<timed::Syllable> syllables;
  std::uint32_t centiseconds = syllables.empty() ? 0 : syllables.front().centiseconds;
};

inline HandLine Line(std::vector<timed::Syllable> syllables) { return {std::move(syllables)}; }
inline HandLine Clear(std::uint32_t centiseconds) { return {{}, centiseconds}; }

inline timed::TimedLyric Lyric(const std::vector<HandLine>& lines, std::string title = "", std::string artist = "",
                               std::uint32_t lengthCentiseconds = 0) {
  timed::TimedLyric lyric;
  lyric.source = timed::WordSource::kTextEvents;
  lyric.titleBytes = std::move(title);
  lyric.artistBytes = std::move(artist);
  lyric.lengthCentiseconds = lengthCentiseconds;
  for (const HandLine& line : lines) lyric.lines.Add(line.centiseconds, 1, line.syllables);
  return lyric;
}

}  // namespace verslab::formats::testing
