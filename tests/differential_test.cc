// The engine, fast paths and all, against the plain byte-at-a-time reading
// of the same rules, on generated and hand-made files: the same output, the
// same error and the same read requests, every time.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "support/kar_builder.h"
#include "support/memory_files.h"
#include "support/random_kar.h"
#include "support/reference_walk.h"

namespace verslab::testing {
namespace {

void ExpectSameAsReference(const Bytes& file, std::uint64_t reportedSize, const std::string& what) {
  MemoryInput input(file);
  input.ReportSize(reportedSize);
  MemorySink sink;
  const Extraction engine = Extract(input, sink);
  const ReferenceResult reference = ReferenceWalk(file, reportedSize);
  ASSERT_EQ(engine.status.number(), reference.number) << what;
  ASSERT_EQ(engine.stored, reference.stored) << what;
  ASSERT_EQ(input.Requests(), reference.requests) << what;
}

TEST(Differential, GeneratedFiles) {
  RandomKar g(20261222);
  for (int i = 0; i < 3000; ++i) {
    const Bytes file = g.File();
    ExpectSameAsReference(file, g.ReportedSize(file), "file " + std::to_string(i));
  }
}

// Files that reach over one or two block boundaries, each chunk cut loose
// from the block grid by a random lead.
TEST(Differential, FilesAcrossBlockBoundaries) {
  RandomKar g(64000);
  for (int i = 0; i < 60; ++i) {
    std::vector<Bytes> tracks;
    std::size_t size = 14;
    const std::size_t goal = 60000 + g.Below(140000);
    while (size < goal && tracks.size() < 200) {
      tracks.push_back(g.Chunk());
      size += tracks.back().size();
    }
    Bytes file = KarFile(tracks);
    if (g.OneIn(3)) file.resize(64000 * (1 + g.Below(2)) + g.Below(5) - 2);
    ExpectSameAsReference(file, g.ReportedSize(file), "file " + std::to_string(i));
  }
}

// A filler chunk that ends where wanted, so that the next chunk's events
// stand at chosen places around the end of block 1.
Bytes FileWithEventsFrom(std::size_t start, const Bytes& events, std::uint32_t declared) {
  Bytes filler(start - 14 - 8 - 8, 0x90);
  Bytes file = Concat({HeaderChunk(1, 2), TrackChunk(filler), BytesOf("MTrk")});
  AppendBigEndian(file, declared, 4);
  file.insert(file.end(), events.begin(), events.end());
  return file;
}

TEST(Differential, EventsAtTheEndOfABlock) {
  const Bytes text = Concat({{0xFF, 0x01, 0x06}, BytesOf("\\ab/cd"), {0x00, 0xFF, 0x2F, 0x00}});
  for (std::size_t start = 63990; start <= 64001; ++start) {
    for (const std::uint32_t declared : {1u, 2u, 3u, 5u, 13u, 64u}) {
      const Bytes file = FileWithEventsFrom(start, text, declared);
      ExpectSameAsReference(file, file.size(), "at " + std::to_string(start) + "+" + std::to_string(declared));
      ExpectSameAsReference(file, 0, "unsized, at " + std::to_string(start));
    }
  }
  // 0xFF as the last byte of a chunk, and of the data.
  const Bytes lastFF = FileWithEventsFrom(64000 - 1, {0xFF, 0x01, 0x02, '\\', 'z'}, 1);
  ExpectSameAsReference(lastFF, lastFF.size(), "0xFF ends the chunk");
  Bytes endsWithFF = FileWithEventsFrom(500, {0x00, 0xFF}, 2);
  ExpectSameAsReference(endsWithFF, endsWithFF.size(), "0xFF ends the file");
}

// Line ends double a text's bytes: texts full of marks that meet the end of
// an output block at every offset, on a disk that is full or not.
TEST(Differential, MarksThatFillAnOutputBlock) {
  for (std::size_t lead = 90; lead < 128; ++lead) {
    const Bytes file = KarFile({TrackBuilder()
                                    .Text("\\" + std::string(lead, 'a'))
                                    .Text("x/y//z///")
                                    .Text(std::string(40, '/'))
                                    .Chunk()});
    ExpectSameAsReference(file, file.size(), "lead " + std::to_string(lead));
    const Bytes whole = ReferenceWalk(file, file.size()).stored;
    for (const std::size_t capacity : {std::size_t{0}, std::size_t{128}}) {
      MemoryInput input(file);
      MemorySink sink(capacity);
      const Extraction e = Extract(input, sink);
      EXPECT_EQ(e.status.number(), errors::kShortWrite) << "lead " << lead;
      EXPECT_EQ(e.stored, Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(capacity)))
          << "lead " << lead;
    }
  }
}

}  // namespace
}  // namespace verslab::testing
