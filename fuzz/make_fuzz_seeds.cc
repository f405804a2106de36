// Writes the fuzzer's seed files into a directory: small karaoke files, each
// after the first byte that picks the reported size (0: the file's own).
//   make_fuzz_seeds DIR
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "support/kar_builder.h"

namespace {

using namespace verslab::testing;

// type:4 len:4 (little-endian) data, padded to an even length.
Bytes RiffChunk(const char* type, const Bytes& data) {
  Bytes out = BytesOf(type);
  // The length goes low byte first and counts the data alone, not the pad: "odd" gives 03 00 00
  // 00, its three bytes and one zero, 12 bytes in all with the type.
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(data.size() >> shift));
  out.insert(out.end(), data.begin(), data.end());
  // A reader has to step over this uncounted byte, or it looks for the next chunk's type one byte
  // early; in the "riff" seed the 3-byte DISP chunk puts one before "data".
  if (data.size() % 2 == 1) out.push_back(0);
  return out;
}

// Each name becomes part of a file name in main(), so names must differ: a repeated one would
// overwrite the earlier seed's files.
std::vector<std::pair<std::string, Bytes>> Seeds() {
  const Bytes info = TrackBuilder().Text("@KMIDI KARAOKE FILE").Text("@TSeed").Chunk();
  const Bytes lyric = TrackBuilder()
                          .Text("\\Twin")
                          .Note(60, 96)
                          .Text("kle/")
                          .Note(62, 96)
                          .Text("little star")
                          .Meta(0x05, "lyric event")
                          .Chunk();
  Bytes bigChunk = TrackBuilder().Text("\\big").Events();
  // 65535 is the greatest length that fits in 16 bits. The filler 0x40 has its high bit clear, so
  // no byte of it can pass for a MIDI status byte.
  bigChunk.resize(65535, 0x40);
  // Set tempo: 0.4 s a quarter, 96 ticks in.
  const Bytes tempo = {0x60, 0xFF, 0x51, 0x03, 0x06, 0x1A, 0x80};
  // The first track declares 4 bytes, which hold only a text event's delta, type and length. That
  // length, 7, covers "\abcdef", which lies wholly beyond the declared end, where a second track
  // follows.
  Bytes past = Concat({HeaderChunk(1, 2), BytesOf("MTrk"), {0, 0, 0, 4}, {0x00, 0xFF, 0x01, 0x07},
                       BytesOf("\\abcdef"), TrackBuilder().Text("/g").Chunk()});
  // Some numbers are chosen for their edges. A text of 200 bytes needs a two-byte variable length
  // (81 48). The wide chunk length 00 01 00 10 is 65552, whose low 16 bits alone would read as 16.
  // The SMPTE division E728 means 25 frames a second (E7 is -25) of 40 ticks each, so 1000 ticks a
  // second.
  return {
      {"no-tracks", HeaderChunk(1, 0)},
      {"two-tracks", KarFile({info, lyric})},
      {"marks-in-other-tracks", KarFile({lyric, TrackBuilder().Text("x/y\\z").Chunk(), info})},
      {"long-text-length", KarFile({TrackBuilder().Text("\\").Text(std::string(200, 'x')).Chunk()})},
      {"chunk-65535", KarFile({TrackChunk(bigChunk), lyric})},
      {"text-past-chunk-end", past},
      {"wide-chunk-length", Concat({HeaderChunk(1, 2), BytesOf("MTrk"), {0, 1, 0, 16},
                                    TrackBuilder().Text("\\walked").Events(), Bytes(6, 0),
                                    BytesOf("junk"), {0, 0, 0, 5}, {0, 0xFF, 0x01, 0x02, '\\', 'x'}})},
      {"cut-short", Bytes(lyric.begin(), lyric.begin() + 20)},
      // For the timed-lyric engine: tempo maps, SMPTE time, running status
      // and system exclusive, lyric events, a format 2 file.
      {"tempo-map", KarFile({TrackBuilder().Raw(tempo).Raw(tempo).Chunk(), lyric})},
      {"smpte", Concat({HeaderChunk(1, 1, 0xE728), lyric})},
      {"running-status-sysex", KarFile({TrackBuilder()
                                            .Raw({0x00, 0x90, 0x3C, 0x64, 0x60, 0x3C, 0x00, 0x00, 0xF0, 0x03,
                                                  0xFF, 0x01, 0xF7, 0x00, 0x3E, 0x64})
                                            .Text("\\a/b")
                                            .Chunk()})},
      {"lyric-events", KarFile({info, TrackBuilder().Meta(0x05, "@TTitle\r").Meta(0x05, "Hel", 96)
                                          .Meta(0x05, "lo\r\n", 96).Meta(0x05, "\r", 96).Meta(0x05, "next", 96)
                                          .Chunk()})},
      {"slashes-only", KarFile({TrackBuilder().Text("Hel").Text("lo/", 96).Text("world", 96).Chunk()})},
      {"format-2", KarFile({TrackBuilder().Raw(tempo).Text("\\a", 96).Chunk(), lyric}, 2)},
      // Notes in and out of running status after deltas of every length,
      // and a RIFF wrapping with a chunk before its data.
      {"notes", KarFile({TrackBuilder()
                             .Raw({0x81, 0x00, 0x91, 0x3C, 0x64, 0xFF, 0x7F, 0x3C, 0x00, 0x81, 0x80, 0x00, 0xC1,
                                   0x05, 0x81, 0x80, 0x80, 0x00, 0x05, 0x00, 0x81, 0x3E, 0x40})
                             .Text("\\a/b")
                             .Chunk()})},
      {"riff", RiffChunk("RIFF", Concat({BytesOf("RMID"), RiffChunk("DISP", BytesOf("odd")),
                                         RiffChunk("data", KarFile({info, lyric}))}))},
  };
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
    return 2;
  }
  for (const auto& [name, file] : Seeds()) {
    // The file's bytes are the same under each of the three modes; only the leading byte and the
    // name's suffix change, as in "riff-0" to "riff-2".
    for (const std::uint8_t mode : {0, 1, 2}) {
      const std::string path = std::string(argv[1]) + "/" + name + "-" + std::to_string(mode);
      // DIR must exist already, since fopen creates no directory. Binary mode keeps 0x0A bytes
      // from being translated on platforms that do so.
      std::FILE* f = std::fopen(path.c_str(), "wb");
      // The order matters: the null check guards both writes, and the mode byte has to precede the
      // file's.
      const bool ok = f != nullptr && std::fputc(mode, f) == mode &&
                      std::fwrite(file.data(), 1, file.size(), f) == file.size();
      // Output is buffered, so a full disk may show only when fclose flushes it; its result counts
      // as much as the writes'.
      if (f == nullptr || !ok || std::fclose(f) != 0) {
        std::perror(path.c_str());
        return 1;
      }
    }
  }
  return 0;
}
