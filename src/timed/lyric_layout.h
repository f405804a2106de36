// The lines as a player shows them. A song whose words hold no line end at
// all is cut into lines where singing pauses (against the song's own usual
// gap between syllables) and at sentence ends, so that no line runs past
// about kMostCharacters or kMostCentiseconds; a clearing stamp follows the
// last line, and any line after which singing pauses kLongPause or more.
#pragma once

#include <cstdint>

#include "timed/timed_lyric.h"

namespace verslab::timed {

inline constexpr std::uint32_t kMostCharacters = 60;
inline constexpr std::uint32_t kMostCentiseconds = 800;
// A gap this many times the song's usual one is a pause.
inline constexpr std::uint32_t kPauseFactor = 3;
inline constexpr std::uint32_t kLongPause = 500;

// `noLineEnds`: the words' source ended no line.
void LayOut(LineList& lines, bool noLineEnds);

}  // namespace verslab::timed
