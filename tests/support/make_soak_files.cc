// Writes COUNT seeded random karaoke files, well-formed and damaged, into
// DIR as r00000.kar, r00001.kar, ...
//   make_soak_files DIR COUNT [SEED]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/random_kar.h"

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: %s DIR COUNT [SEED]\n", argv[0]);
    return 2;
  }
  const long count = std::strtol(argv[2], nullptr, 10);
  verslab::testing::RandomKar random(argc == 4 ? static_cast<std::uint32_t>(std::strtoul(argv[3], nullptr, 10)) : 1);
  for (long i = 0; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/r%05ld.kar", i);
    const std::string path = argv[1] + std::string(name);
    const verslab::testing::Bytes file = random.File();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr || std::fwrite(file.data(), 1, file.size(), f) != file.size() || std::fclose(f) != 0) {
      std::perror(path.c_str());
      return 1;
    }
  }
  return 0;
}
