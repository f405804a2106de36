// The lines of one word source's events: each event decoded, the source's
// line marks looked for in the decoded characters, each syllable stamped
// through the tempo map and ended with its note in the melody.
#pragma once

#include <cstdint>

#include "timed/melody.h"
#include "timed/tempo_map.h"
#include "timed/timed_lyric.h"
#include "timed/word_decoder.h"
#include "timed/word_sources.h"

namespace verslab::timed {

// `songEnd`: where the last syllable ends at the latest. `lineEnds`: whether
// the source ended any line.
LineList SourceLines(const WordSources::Candidate& candidate, WordDecoder& words, TempoMap& tempos, Melody& melody,
                     std::uint32_t songEnd, bool& lineEnds);

}  // namespace verslab::timed
