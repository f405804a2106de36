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
  bigChunk.resize(65535, 0x40);
  Bytes past = Concat({HeaderChunk(1, 2), BytesOf("MTrk"), {0, 0, 0, 4}, {0x00, 0xFF, 0x01, 0x07},
                       BytesOf("\\abcdef"), TrackBuilder().Text("/g").Chunk()});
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
  };
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
    return 2;
  }
  for (const auto& [name, file] : Seeds()) {
    for (const std::uint8_t mode : {0, 1, 2}) {
      const std::string path = std::string(argv[1]) + "/" + name + "-" + std::to_string(mode);
      std::FILE* f = std::fopen(path.c_str(), "wb");
      const bool ok = f != nullptr && std::fputc(mode, f) == mode &&
                      std::fwrite(file.data(), 1, file.size(), f) == file.size();
      if (f == nullptr || !ok || std::fclose(f) != 0) {
        std::perror(path.c_str());
        return 1;
      }
    }
  }
  return 0;
}
