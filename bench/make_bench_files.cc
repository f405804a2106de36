// Writes the benchmark files:
//   make_bench_files song OUT           a typical song of about 50 KB
//   make_bench_files sparse BYTES OUT   many tracks, under 0.1 % lyric
//   make_bench_files heavy BYTES OUT    many tracks, about 5 % lyric
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench_files.h"

namespace {

bool Put(std::FILE* f, const verslab::testing::Bytes& bytes) {
  return std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
}

}  // namespace

int main(int argc, char** argv) {
  using verslab::bench::Mix;
  const std::string kind = argc > 1 ? argv[1] : "";
  const bool many = (kind == "sparse" || kind == "heavy") && argc == 4;
  if (!many && !(kind == "song" && argc == 3)) {
    std::fprintf(stderr, "usage: %s song OUT | sparse BYTES OUT | heavy BYTES OUT\n", argv[0]);
    return 2;
  }
  const char* out = argv[argc - 1];
  std::FILE* f = std::fopen(out, "wb");
  bool ok = f != nullptr;
  if (ok && many) {
    // Streamed, so that a file of 4 GiB needs no memory to speak of; the
    // header's track count is set once the chunks are out.
    const std::uint16_t tracks = verslab::bench::ManyTracks(
        std::strtoull(argv[2], nullptr, 10), kind == "sparse" ? Mix::kSparse : Mix::kHeavy,
        [&](const verslab::testing::Bytes& part) { ok = ok && Put(f, part); });
    ok = ok && std::fseek(f, 10, SEEK_SET) == 0 &&
         Put(f, {static_cast<std::uint8_t>(tracks >> 8), static_cast<std::uint8_t>(tracks)});
  } else if (ok) {
    ok = Put(f, verslab::bench::TypicalSong());
  }
  if (f == nullptr || !ok || std::fclose(f) != 0) {
    std::perror(out);
    return 1;
  }
  return 0;
}
