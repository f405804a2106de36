// Lyrics made by hand for the renderers' tables.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "timed/timed_lyric.h"

namespace verslab::formats::testing {

// A syllable lasts until the next one starts; a line's last until the next
// line starts, or 3 s where none does; or until the end it is given.
struct HandSyllable {
  std::uint32_t centiseconds = 0;
  std::string_view text;
  std::optional<std::uint32_t> end = std::nullopt;
};
inline HandSyllable S(std::uint32_t centiseconds, std::string_view text) { return {centiseconds, text, {}}; }
inline HandSyllable S(std::uint32_t centiseconds, std::uint32_t end, std::string_view text) {
  return {centiseconds, text, end};
}

// A line of syllables, stamped as its first, or a clearing stamp.
struct HandLine {
  std::vector<HandSyllable> syllables;
  std::uint32_t centiseconds = syllables.empty() ? 0 : syllables.front().centiseconds;
};

inline HandLine Line(std::vector<HandSyllable> syllables) { return {std::move(syllables)}; }
inline HandLine Clear(std::uint32_t centiseconds) { return {{}, centiseconds}; }

inline timed::TimedLyric Lyric(const std::vector<HandLine>& lines, std::string title = "", std::string artist = "",
                               std::uint32_t lengthCentiseconds = 0) {
  timed::TimedLyric lyric;
  lyric.source = timed::WordSource::kTextEvents;
  lyric.title = std::move(title);
  lyric.artist = std::move(artist);
  lyric.lengthCentiseconds = lengthCentiseconds;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const HandLine& line = lines[i];
    std::vector<timed::Syllable> syllables;
    for (std::size_t j = 0; j < line.syllables.size(); ++j) {
      const std::uint32_t start = line.syllables[j].centiseconds;
      std::uint32_t end = start + 300;
      if (j + 1 < line.syllables.size()) {
        end = line.syllables[j + 1].centiseconds;
      } else if (i + 1 < lines.size() && lines[i + 1].centiseconds > start) {
        end = lines[i + 1].centiseconds;
      }
      syllables.push_back({start, line.syllables[j].end.value_or(end), line.syllables[j].text});
    }
    lyric.lines.Add(line.centiseconds, 1, syllables);
  }
  return lyric;
}

}  // namespace verslab::formats::testing
