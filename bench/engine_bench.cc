// The engine in memory: bytes per second of a whole extraction over a
// generated file, with the lyric going to a sink that only counts.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>

#include "engine/block_reader.h"
#include "engine/lyric_scanner.h"
#include "engine/lyric_writer.h"
#include "bench_files.h"

namespace {

using verslab::testing::Bytes;

class ArrayInput final : public verslab::InputSource {
 public:
  explicit ArrayInput(const Bytes& data) : data_(data) {}
  verslab::ReadOutcome ReadUpTo(std::uint8_t* into, std::size_t count) override {
    // pos_ never passes the end, so the subtraction cannot wrap; once all is read, n is 0 and the
    // outcome still carries no error.
    const std::size_t n = std::min(count, data_.size() - pos_);
    std::memcpy(into, data_.data() + pos_, n);
    pos_ += n;
    return {n, verslab::errors::kNone};
  }
  std::uint64_t RecordedSize() override { return data_.size(); }

 private:
  // A reference, so that no copy of the file is made; the bytes must outlive this object.
  const Bytes& data_;
  std::size_t pos_ = 0;
};

class CountingSink final : public verslab::TextSink {
 public:
  verslab::ErrorNumber Write(const std::uint8_t*, std::size_t size) override {
    bytes += size;
    return verslab::errors::kNone;
  }
  std::size_t bytes = 0;
};

// Each iteration builds the whole chain anew, because the input's position and the sink's count
// must start at 0 for the file to be read in full again.
void Extract(benchmark::State& state, const Bytes& file) {
  for (auto _ : state) {
    ArrayInput input(file);
    CountingSink sink;
    verslab::BlockReader reader(input);
    verslab::LyricWriter writer(sink);
    verslab::LyricScanner scanner(reader, writer);
    if (!verslab::ExtractLyric(reader, scanner).ok()) {
      state.SkipWithError("extraction failed");
      break;
    }
    // Keeps the optimizer from dropping the count as unused.
    benchmark::DoNotOptimize(sink.bytes);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size()));
}

void BM_ScanSparse(benchmark::State& state) {
  // Static, so the file is generated once, outside the timed loop, even when the library calls
  // this function several times to settle on an iteration count.
  static const Bytes file = verslab::bench::ManyTracks(10'000'000, verslab::bench::Mix::kSparse);
  Extract(state, file);
}
void BM_ScanHeavy(benchmark::State& state) {
  static const Bytes file = verslab::bench::ManyTracks(10'000'000, verslab::bench::Mix::kHeavy);
  Extract(state, file);
}
BENCHMARK(BM_ScanSparse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanHeavy)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
