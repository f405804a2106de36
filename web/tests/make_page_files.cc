// Writes the karaoke files that the page's tests and benchmark rip, each
// named after what it shows:
//   make_page_files table DIR          one file per way a run ends, and more
//   make_page_files many COUNT DIR     COUNT small songs, all different
//   make_page_files sparse BYTES OUT   many tracks, a syllable every 8 KB
//   make_page_files song OUT           a typical song of about 50 KB
//   make_page_files long-lyric TRACKS OUT
//                                      500 lines of words, then TRACKS tracks
//                                      of slashes: about 60 KB of lyric each
//   make_page_files syllables COUNT OUT
//                                      COUNT lyric events "la ", a line of each
//                                      hundred: timed texts many times its size
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "bench_files.h"
#include "support/fixtures.h"
#include "support/kar_builder.h"

namespace {

using verslab::testing::Bytes;
using verslab::testing::BytesOf;
using verslab::testing::Concat;
using verslab::testing::HeaderChunk;
using verslab::testing::KarFile;
using verslab::testing::SongFile;
using verslab::testing::TrackBuilder;

bool Put(std::FILE* f, const Bytes& bytes) {
  return bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
}

bool WriteFile(const std::string& path, const Bytes& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  const bool ok = f != nullptr && Put(f, bytes);
  if (f == nullptr || std::fclose(f) != 0 || !ok) {
    std::perror(path.c_str());
    return false;
  }
  return true;
}

Bytes LyricSong(const std::string& lyric) {
  return KarFile({TrackBuilder().Text("@TTitle").Chunk(), TrackBuilder().TextInPieces(lyric).Note(60, 96).Chunk()});
}

std::vector<std::pair<std::string, Bytes>> Table() {
  TrackBuilder longLyric;
  for (int i = 0; i < 40; ++i) longLyric.Text(i == 0 ? "\\line" : "/line").Note(60, 10);
  // 300 bytes of lyric, then the data runs out: two whole blocks are kept.
  TrackBuilder cutLyric;
  cutLyric.TextInPieces("\\" + std::string(300, 'w'));
  const Bytes typical = verslab::bench::TypicalSong();
  return {
      {"song.kar", SongFile()},
      {"SONG.KAR", SongFile()},
      {"My Song.kar", SongFile()},
      {"Lied für dich.kar", SongFile()},
      {"songkar", SongFile()},
      {"kar", SongFile()},
      {"song.mid", SongFile()},
      {"song.kár", SongFile()},
      {"empty.kar", {}},
      {"long.kar", KarFile({longLyric.Chunk()})},
      {"cut.kar", Concat({HeaderChunk(1, 1), BytesOf("MTrk"), {0, 0, 0xFF, 0xFF}, cutLyric.Events()})},
      {"half.kar", Bytes(typical.begin(), typical.begin() + static_cast<std::ptrdiff_t>(typical.size() / 2))},
      {"no-marks.kar", KarFile({TrackBuilder().Text("@TTitle").Text("Hello/world").Chunk()})},
      {"lyric-events.kar",
       KarFile({TrackBuilder().Meta(0x05, "\\Hel").Note(60, 96).Meta(0x05, "lo/").Meta(0x05, "world").Chunk()})},
      {"no-tracks.kar", HeaderChunk(0, 0)},
      {"mark-only.kar", KarFile({TrackBuilder().Text("@TTitle").Chunk(), TrackBuilder().Text("\\").Note(60, 96).Chunk()})},
      {"windows-1252.kar", LyricSong("\\Caf\xE9 cr\xE8me/na\xEFve \x93quote\x94")},
      {"utf-8.kar", LyricSong("\\Gr\xC3\xBC\xC3\x9F" "e/\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E")},
      {"control-bytes.kar", LyricSong(std::string("\\a\0b\nc\rd\x1A" "e", 10))},
      {"typical.kar", typical},
      {"multi-block.kar", verslab::bench::ManyTracks(300'000, verslab::bench::Mix::kHeavy)},
  };
}

// Songs of one to twelve lines, so that some lyrics end inside the first
// 128-byte block and some well past it.
Bytes ManySong(int n) {
  std::string lyric = "\\Song " + std::to_string(n);
  for (int line = 0; line < n % 12; ++line) lyric += "/line " + std::to_string(line) + " of song " + std::to_string(n);
  return LyricSong(lyric);
}

// A track chunk holds 64 KB at most, but a slash in any track ends a line of
// the lyric: 500 lines of words, then tracks of nothing but slashes.
Bytes LongLyricSong(int slashTracks) {
  std::string words;
  for (int n = 1; n <= 500; ++n) {
    std::string line = (n == 1 ? "\\Line " : "/Line ") + std::to_string(n) + " of a long lyric, ";
    line.resize(71, '.');
    words += line;
  }
  std::vector<Bytes> tracks{TrackBuilder().TextInPieces(words).Note(60, 96).Chunk()};
  TrackBuilder slashes;
  for (int event = 0; event < 232; ++event) slashes.Text(std::string(255, '/'));
  tracks.insert(tracks.end(), static_cast<std::size_t>(slashTracks), slashes.Chunk());
  return KarFile(tracks);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string kind = argc > 1 ? argv[1] : "";
  if (kind == "table" && argc == 3) {
    for (const auto& [name, bytes] : Table()) {
      if (!WriteFile(std::string(argv[2]) + "/" + name, bytes)) return 1;
    }
    return 0;
  }
  if (kind == "many" && argc == 4) {
    const int count = std::atoi(argv[2]);
    for (int n = 1; n <= count; ++n) {
      char name[32];
      std::snprintf(name, sizeof name, "/song-%02d.kar", n);
      if (!WriteFile(argv[3] + std::string(name), ManySong(n))) return 1;
    }
    return 0;
  }
  if (kind == "song" && argc == 3) return WriteFile(argv[2], verslab::bench::TypicalSong()) ? 0 : 1;
  if (kind == "long-lyric" && argc == 4) return WriteFile(argv[3], LongLyricSong(std::atoi(argv[2]))) ? 0 : 1;
  if (kind == "syllables" && argc == 4) {
    TrackBuilder track;
    const long count = std::atol(argv[2]);
    for (long n = 0; n < count; ++n) track.Meta(0x05, n % 100 == 99 ? "la\r" : "la ", 10);
    return WriteFile(argv[3], KarFile({track.Chunk()})) ? 0 : 1;
  }
  if (kind == "sparse" && argc == 4) {
    // Streamed, as the benchmark generator does; the header's track count is
    // set once the chunks are out.
    std::FILE* f = std::fopen(argv[3], "wb");
    bool ok = f != nullptr;
    if (ok) {
      const std::uint16_t tracks = verslab::bench::ManyTracks(
          std::strtoull(argv[2], nullptr, 10), verslab::bench::Mix::kSparse,
          [&](const Bytes& part) { ok = ok && Put(f, part); });
      ok = ok && std::fseek(f, 10, SEEK_SET) == 0 &&
           Put(f, {static_cast<std::uint8_t>(tracks >> 8), static_cast<std::uint8_t>(tracks)});
    }
    if (f == nullptr || std::fclose(f) != 0 || !ok) {
      std::perror(argv[3]);
      return 1;
    }
    return 0;
  }
  std::fprintf(stderr, "usage: %s table DIR | many COUNT DIR | sparse BYTES OUT | song OUT | long-lyric TRACKS OUT\n", argv[0]);
  return 2;
}
