// The MIDI decoder alone, beside the whole command: FILE read in blocks of
// 32 KiB, as verslab-lrc reads it, and decoded by a handler that only
// counts. Prints the bytes, the events handed out and the best of five
// readings in MB/s; nothing is kept, so its peak memory is the decoder's.
//
//   smf_decode FILE
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "timed/smf_decoder.h"

namespace {

class Counter final : public verslab::timed::SmfEvents {
 public:
  std::uint64_t tracks = 0, metas = 0, notes = 0, sum = 0;
  void OnHeader(const verslab::timed::SmfHeader&) override {}
  void OnTrackStart(std::uint16_t) override { ++tracks; }
  void OnMeta(std::uint8_t, std::uint64_t tick, std::span<const std::uint8_t> data) override {
    ++metas;
    sum += tick + data.size();
  }
  void OnNote(std::uint16_t, std::uint8_t, std::uint8_t key, bool on, std::uint64_t tick) override {
    ++notes;
    sum += key + on + tick;
  }
  void OnTrackEnd() override {}
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
    return 2;
  }
  std::vector<std::uint8_t> block(32768);
  double best = 0;
  std::uint64_t bytes = 0;
  Counter counted;
  for (int round = 0; round < 5; ++round) {
    std::FILE* f = std::fopen(argv[1], "rb");
    if (f == nullptr) {
      std::perror(argv[1]);
      return 1;
    }
    Counter counter;
    verslab::timed::SmfDecoder decoder(counter);
    bytes = 0;
    const auto start = std::chrono::steady_clock::now();
    for (std::size_t got; decoder.WantsMore() && (got = std::fread(block.data(), 1, block.size(), f)) > 0;) {
      decoder.Feed({block.data(), got});
      bytes += got;
    }
    decoder.Finish();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::fclose(f);
    best = std::max(best, static_cast<double>(bytes) / 1e6 / took.count());
    counted = counter;
  }
  // What the handler saw is used, so that no reading is left out as unused.
  volatile std::uint64_t seen = counted.sum;
  (void)seen;
  std::printf("%llu bytes, %llu tracks, %llu meta events, %llu notes, %.0f MB/s\n",
              static_cast<unsigned long long>(bytes), static_cast<unsigned long long>(counted.tracks),
              static_cast<unsigned long long>(counted.metas), static_cast<unsigned long long>(counted.notes), best);
  return 0;
}
