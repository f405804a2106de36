// The timed-lyric engine in memory: bytes per second from the first byte to
// the whole .lrc text, the file fed in blocks of 64000 bytes as a host reads
// it, on a typical song and on files of 100 MB.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "bench_files.h"
#include "encodings/word_decoder.h"
#include "formats/format.h"
#include "timed/timed_lyric.h"

namespace {

using verslab::testing::Bytes;

void ToLrc(benchmark::State& state, const Bytes& file, bool words) {
  std::size_t lines = 0;
  for (auto _ : state) {
    verslab::timed::TimedLyricReader reader;
    for (std::size_t at = 0; at < file.size(); at += 64000) {
      reader.Feed({file.data() + at, std::min<std::size_t>(64000, file.size() - at)});
    }
    verslab::encodings::EngineWordDecoder decoder;  // detecting, as the hosts do
    const verslab::timed::TimedLyric lyric = reader.Finish(decoder);
    if (lyric.lines.empty()) {
      state.SkipWithError("no words");
      break;
    }
    const std::string lrc = verslab::formats::Render(verslab::formats::Format::kLrc, lyric, {.words = words});
    benchmark::DoNotOptimize(lrc.data());
    lines = lyric.lines.size();
  }
  state.counters["lines"] = static_cast<double>(lines);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size()));
}

void BM_TimedSong(benchmark::State& state) {
  static const Bytes file = verslab::bench::TypicalSong();
  ToLrc(state, file, state.range(0) != 0);
}
BENCHMARK(BM_TimedSong)->Arg(0)->Arg(1)->ArgName("words");

void BM_TimedSparse100M(benchmark::State& state) {
  static const Bytes file = verslab::bench::ManyTracks(100'000'000, verslab::bench::Mix::kSparse);
  ToLrc(state, file, false);
}
BENCHMARK(BM_TimedSparse100M)->Unit(benchmark::kMillisecond);

void BM_TimedHeavy100M(benchmark::State& state) {
  static const Bytes file = verslab::bench::ManyTracks(100'000'000, verslab::bench::Mix::kHeavy);
  ToLrc(state, file, false);
}
BENCHMARK(BM_TimedHeavy100M)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
