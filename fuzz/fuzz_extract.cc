// libFuzzer target over the engine. The first input byte picks the size
// that the directory search reports; the rest is the karaoke file. Every
// input must end in a defined way, the same way every time, and as the
// plain reading of the rules says.
#include <cstdint>
#include <cstdlib>
#include <cstdio>

#include "support/memory_files.h"
#include "support/reference_walk.h"

namespace {

using verslab::testing::Bytes;

constexpr std::size_t kTrailerSize = 71;

void Require(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "property broken: %s\n", what);
    std::abort();
  }
}

std::uint64_t ReportedSize(std::uint8_t mode, std::size_t size) {
  switch (mode % 4) {
    case 1: return 0;                   // no directory entry
    case 2: return size / 2;            // the file grew since
    case 3: return size + 1 + mode;     // the file shrank since
    default: return size;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const Bytes file(data + 1, data + size);
  const std::uint64_t reported = ReportedSize(data[0], file.size());

  verslab::testing::MemoryInput input(file);
  input.ReportSize(reported);
  verslab::testing::MemorySink sink;
  const verslab::testing::Extraction run = verslab::testing::Extract(input, sink);

  Require(run.status.ok() || run.status.number() == verslab::errors::kShortRead,
          "the only failure is the end of the input");
  Require(input.ReadsAfterShort() == 0, "no read request after the one that came back short");
  if (run.status.ok()) {
    Require(run.stored.size() >= kTrailerSize, "a success ends with the trailer block");
    Require(run.stored.size() - kTrailerSize <= 2 * run.handedOut, "two lyric bytes per input byte at most");
  } else {
    Require(input.LastReadWasShort(), "100 comes from a short read");
    Require(run.stored.size() % 128 == 0, "a failed run keeps whole blocks only");
  }

  verslab::testing::MemoryInput again(file);
  again.ReportSize(reported);
  verslab::testing::MemorySink secondSink;
  const verslab::testing::Extraction second = verslab::testing::Extract(again, secondSink);
  Require(second.status.number() == run.status.number() && second.stored == run.stored,
          "the same input gives the same output");

  const verslab::testing::ReferenceResult reference = verslab::testing::ReferenceWalk(file, reported);
  Require(reference.number == run.status.number() && reference.stored == run.stored &&
              reference.requests == input.Requests(),
          "the plain reading of the rules agrees");
  return 0;
}
