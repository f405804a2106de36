// Seeded synthetic karaoke files for the benchmarks: the same arguments
// always give the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "support/kar_builder.h"

namespace verslab::bench {

enum class Mix {
  kSparse,  // a syllable every 8 KB or so: under 0.1 % of the bytes are lyric
  kHeavy,   // a syllable every 75 bytes or so: about 5 % are lyric
};

// A typical song of about 50 KB: an info track, a lyric track, two more.
testing::Bytes TypicalSong();
// About `size` bytes of tracks, each chunk below 65536 bytes: at most 65535
// chunks, 4,294,237,370 bytes: just under 4 GiB.
testing::Bytes ManyTracks(std::uint64_t size, Mix mix);
// The same, handed out piece by piece for files too large to hold: a header
// whose track count is 0, then the chunks. Returns the count to set in the
// header's bytes 10 and 11.
std::uint16_t ManyTracks(std::uint64_t size, Mix mix,
                         const std::function<void(const testing::Bytes&)>& emit);

}  // namespace verslab::bench
