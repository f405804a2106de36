// Seeded synthetic karaoke files for the benchmarks: the same arguments
// always give the same bytes.
#pragma once

#include <cstddef>

#include "support/kar_builder.h"

namespace verslab::bench {

enum class Mix {
  kSparse,  // a syllable every 8 KB or so: under 0.1 % of the bytes are lyric
  kHeavy,   // a syllable every 75 bytes or so: about 5 % are lyric
};

// A typical song of about 50 KB: an info track, a lyric track, two more.
testing::Bytes TypicalSong();
// About `size` bytes of tracks, each chunk below 65536 bytes.
testing::Bytes ManyTracks(std::size_t size, Mix mix);

}  // namespace verslab::bench
