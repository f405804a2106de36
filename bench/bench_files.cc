#include "bench_files.h"

#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace verslab::bench {

namespace {

using testing::Bytes;
using testing::HeaderChunk;
using testing::TrackBuilder;

constexpr std::size_t kMaxChunkEvents = 60000;  // below 65536, as the walk needs

class Song {
 public:
  explicit Song(std::uint64_t seed) : random_(seed) {}

  std::string Syllable() {
    static constexpr std::string_view kParts[] = {"la ", "love ", "night", "you ", "heart ",
                                                  "ba", "by ", "dream", "ing ", "oh "};
    return std::string(kParts[random_() % std::size(kParts)]);
  }

  std::uint8_t Key() { return static_cast<std::uint8_t>(48 + random_() % 36); }
  std::uint32_t Ticks(std::uint32_t most) { return static_cast<std::uint32_t>(random_() % most); }
  bool OneIn(unsigned n) { return random_() % n == 0; }

  // Notes, with a syllable about every `bytesPerSyllable` bytes of events;
  // the first opens a verse, which makes this track the lyric track.
  Bytes Track(std::size_t eventBytes, std::size_t bytesPerSyllable) {
    TrackBuilder t;
    std::size_t sinceText = 0;
    bool opened = false;
    while (t.Events().size() < eventBytes) {
      if (bytesPerSyllable > 0 && sinceText >= bytesPerSyllable) {
        const std::string mark = !opened ? "\\" : OneIn(8) ? "/" : "";
        opened = true;
        t.Text(mark + Syllable(), Ticks(96));
        sinceText = 0;
      }
      const std::size_t before = t.Events().size();
      t.Note(Key(), 1 + Ticks(400), Ticks(100));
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
  Bytes file = HeaderChunk(1, 4);
  const Bytes infoChunk = info.Chunk();
  for (const Bytes& t : {infoChunk, lyric, bass, drums}) file.insert(file.end(), t.begin(), t.end());
  return file;
}

Bytes ManyTracks(std::size_t size, Mix mix) {
  const bool sparse = mix == Mix::kSparse;
  const std::size_t bytesPerSyllable = sparse ? 8000 : 75;
  Song song(sparse ? 1 : 2);
  std::vector<Bytes> tracks;
  std::size_t total = 14;
  while (total < size && tracks.size() < 65535) {
    const std::size_t events = std::min(kMaxChunkEvents, size - total);
    tracks.push_back(song.Track(events, bytesPerSyllable));
    total += tracks.back().size();
  }
  Bytes file = HeaderChunk(1, static_cast<std::uint16_t>(tracks.size()));
  file.reserve(total);
  for (const Bytes& t : tracks) file.insert(file.end(), t.begin(), t.end());
  return file;
}

}  // namespace verslab::bench
