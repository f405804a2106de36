// Writes the benchmark files:
//   make_bench_files song OUT           a typical song of about 50 KB
//   make_bench_files sparse BYTES OUT   many tracks, under 0.1 % lyric
//   make_bench_files heavy BYTES OUT    many tracks, about 5 % lyric
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench_files.h"

int main(int argc, char** argv) {
  using verslab::bench::Mix;
  const std::string kind = argc > 1 ? argv[1] : "";
  verslab::testing::Bytes file;
  const char* out = nullptr;
  if (kind == "song" && argc == 3) {
    file = verslab::bench::TypicalSong();
    out = argv[2];
  } else if ((kind == "sparse" || kind == "heavy") && argc == 4) {
    file = verslab::bench::ManyTracks(std::strtoull(argv[2], nullptr, 10),
                                      kind == "sparse" ? Mix::kSparse : Mix::kHeavy);
    out = argv[3];
  } else {
    std::fprintf(stderr, "usage: %s song OUT | sparse BYTES OUT | heavy BYTES OUT\n", argv[0]);
    return 2;
  }
  std::FILE* f = std::fopen(out, "wb");
  if (f == nullptr || std::fwrite(file.data(), 1, file.size(), f) != file.size() ||
      std::fclose(f) != 0) {
    std::perror(out);
    return 1;
  }
  return 0;
}
