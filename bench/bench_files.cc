/*
 * Builds karaoke files from pseudo-random notes and syllables. One generator with a fixed seed
 * drives each file and each draw advances it, so the order of the calls shapes the bytes. The
 * streaming ManyTracks passes a header and then finished chunks to a callback, and can tell the
 * track count only at the end. The in-memory one gathers those pieces and then fills the count in.
 */
#include "bench_files.h"

#include <algorithm>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace verslab::bench {

namespace {

using testing::Bytes;
using testing::HeaderChunk;
using testing::TrackBuilder;

// A last text and note add at most 20 bytes, the end of track 4: a chunk
// stays below 65536 bytes, as the walk needs; 65535 of them make 4 GiB, less
// half a megabyte.
constexpr std::size_t kMaxChunkEvents = 65510;

class Song {
 public:
  explicit Song(std::uint64_t seed) : random_(seed) {}

  std::string Syllable() {
    static constexpr std::string_view kParts[] = {"la ", "love ", "night", "you ", "heart ",
                                                  "ba", "by ", "dream", "ing ", "oh "};
    return std::string(kParts[random_() % std::size(kParts)]);
  }

  std::uint8_t Key() { return static_cast<std::uint8_t>(48 + random_() % 36); }
  // From 0 to most - 1; `most` must not be 0, since it is the divisor.
  std::uint32_t Ticks(std::uint32_t most) { return static_cast<std::uint32_t>(random_() % most); }
  bool OneIn(unsigned n) { return random_() % n == 0; }

  // Notes, with a syllable about every `bytesPerSyllable` bytes of events;
  // the first opens a verse, which makes this track the lyric track.
  Bytes Track(std::size_t eventBytes, std::size_t bytesPerSyllable) {
    TrackBuilder t;
    std::size_t sinceText = 0;
    bool opened = false;
    while (t.Events().size() < eventBytes) {
      // A spacing of 0 turns texts off and leaves a track of notes alone.
      if (bytesPerSyllable > 0 && sinceText >= bytesPerSyllable) {
        // The first text gets the backslash without a draw; after it, about one text in eight gets
        // a slash.
        const std::string mark = !opened ? "\\" : OneIn(8) ? "/" : "";
        opened = true;
        t.Text(mark + Syllable(), Ticks(96));
        sinceText = 0;
      }
      const std::size_t before = t.Events().size();
      t.Note(Key(), 1 + Ticks(400), Ticks(100));
      // Only note bytes count towards the spacing, not those of the text itself.
      sinceText += t.Events().size() - before;
    }
    return t.Chunk();
  }

 private:
  std::mt19937_64 random_;
};

}  // namespace

Bytes TypicalSong() {
  Song song(50);
  TrackBuilder info;
  info.Text("@KMIDI KARAOKE FILE").Text("@V0100").Text("@TBenchmark Song").Text("@TVERSLAB");
  Bytes lyric = song.Track(18000, 40);
  Bytes bass = song.Track(15000, 0);
  Bytes drums = song.Track(15000, 0);
  // The 4 must match the number of chunks appended below.
  Bytes file = HeaderChunk(1, 4);
  const Bytes infoChunk = info.Chunk();
  for (const Bytes& t : {infoChunk, lyric, bass, drums}) file.insert(file.end(), t.begin(), t.end());
  return file;
}

std::uint16_t ManyTracks(std::uint64_t size, Mix mix, const std::function<void(const Bytes&)>& emit) {
  const bool sparse = mix == Mix::kSparse;
  const std::size_t bytesPerSyllable = sparse ? 8000 : 75;
  Song song(sparse ? 1 : 2);
  emit(HeaderChunk(1, 0));
  std::uint64_t total = 14;
  std::uint16_t tracks = 0;
  while (total < size && tracks < 65535) {
    // For a size of 100000 the first track asks for 65510 bytes of events, the second for what is
    // left. Chunk header and end of track come on top, so the total ends a little past the size.
    const auto events = static_cast<std::size_t>(std::min<std::uint64_t>(kMaxChunkEvents, size - total));
    const Bytes track = song.Track(events, bytesPerSyllable);
    if (track.size() - 8 > 0xFFFF) throw std::logic_error("chunk too long for the walk");
    emit(track);
    total += track.size();
    ++tracks;
  }
  return tracks;
}

Bytes ManyTracks(std::uint64_t size, Mix mix) {
  Bytes file;
  const std::uint16_t tracks =
      ManyTracks(size, mix, [&](const Bytes& part) { file.insert(file.end(), part.begin(), part.end()); });
  // High byte first, as MIDI files store numbers: 300 tracks give 1 and 44.
  file[10] = static_cast<std::uint8_t>(tracks >> 8);
  file[11] = static_cast<std::uint8_t>(tracks);
  return file;
}

}  // namespace verslab::bench
