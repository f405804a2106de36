/*
 * Drives BlockReader over in-memory inputs and checks both the bytes it hands out and the read
 * requests it makes. OpenReader must succeed before ReadBytes is called; it settles the block
 * count, and data is loaded only once bytes are asked for. ReadBytes then moves forward by a
 * count, and CurrentByte gives the last byte reached. MemoryInput can report a false size or
 * refuse a chosen read, which brings out the failure paths.
 */
#include "engine/block_reader.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "support/memory_files.h"

namespace verslab {
namespace {

using testing::Bytes;
using testing::MemoryInput;

// Values run from 1 to 251, so a data byte is never mistaken for the 0 that pads a last block. The
// period of 251 does not divide 64000, so neighbouring blocks differ at the same offset: byte 0 is
// 1, byte 64000 is 217.
Bytes Pattern(std::size_t size) {
  Bytes out(size);
  for (std::size_t i = 0; i < size; ++i) out[i] = static_cast<std::uint8_t>(i * 7 % 251 + 1);
  return out;
}

struct SizeCase {
  std::size_t size;
  std::uint64_t blockCount;
  friend void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.size << " bytes"; }
};

class ReaderBySize : public ::testing::TestWithParam<SizeCase> {};

// Every byte asked for is the file's next byte while there is one, 0 past the
// data of the last block, and the byte after the last block's buffer ends the
// run with 100 before anything is handed out.
TEST_P(ReaderBySize, HandsOutTheFileThenZerosThenFailsAtTheNextRefill) {
  const SizeCase c = GetParam();
  const Bytes data = Pattern(c.size);
  MemoryInput input(data);
  BlockReader reader(input);
  ASSERT_TRUE(reader.OpenReader().ok());
  EXPECT_EQ(reader.BlockCount(), c.blockCount);
  EXPECT_EQ(input.Requests(), 0) << "OpenReader loads no data";

  // Padding counts as readable: 64001 bytes make two blocks, so 128000 single reads succeed, the
  // last 63999 of them giving 0. With an empty file the loop is skipped and the very first read
  // fails.
  const std::uint64_t lastGood = c.blockCount * BufferSize;
  for (std::uint64_t k = 0; k < lastGood; ++k) {
    ASSERT_TRUE(reader.ReadBytes(1).ok()) << "byte " << k + 1;
    const std::uint8_t want = k < data.size() ? data[k] : 0;
    ASSERT_EQ(reader.CurrentByte(), want) << "byte " << k + 1;
  }
  const std::uint8_t before = reader.CurrentByte();
  const Status failed = reader.ReadBytes(1);
  EXPECT_EQ(failed.number(), errors::kShortRead);
  EXPECT_EQ(failed.where(), (CodeLocation{1, 2})) << "the block read's own location";
  EXPECT_EQ(reader.CurrentByte(), before) << "nothing of the failed block is handed out";
  // One request for each block, and one more for the refill that failed.
  EXPECT_EQ(input.Requests(), static_cast<int>(c.blockCount) + 1);
}

// The size becomes part of the test's name, and names must be unique, so no size may be listed
// twice.
INSTANTIATE_TEST_SUITE_P(BlockBoundaries, ReaderBySize,
                         ::testing::Values(SizeCase{0, 0}, SizeCase{1, 1}, SizeCase{100, 1},
                                           SizeCase{63999, 1}, SizeCase{64000, 1},
                                           SizeCase{64001, 2}, SizeCase{128000, 2},
                                           SizeCase{128001, 3}),
                         [](const auto& info) { return "size" + std::to_string(info.param.size); });

TEST(BlockReader, AsksForTheLastBlockBySizeAndFullBlocksBeforeIt) {
  MemoryInput input(Pattern(64001));
  BlockReader reader(input);
  ASSERT_TRUE(reader.OpenReader().ok());
  ASSERT_TRUE(reader.ReadBytes(1).ok());
  EXPECT_EQ(input.LastRequestSize(), BufferSize);
  // With the read above, this makes 64001 bytes; only the last of them needs the second block.
  for (int i = 0; i < 64000; ++i) ASSERT_TRUE(reader.ReadBytes(1).ok());
  EXPECT_EQ(input.LastRequestSize(), 1u);
  EXPECT_EQ(reader.ReadCount(), 1u);
}

TEST(BlockReader, ASkipRunsOnIntoTheNextBlock) {
  const Bytes data = Pattern(2 * BufferSize);
  MemoryInput input(data);
  BlockReader reader(input);
  ASSERT_TRUE(reader.OpenReader().ok());
  for (int i = 0; i < BufferSize - 5; ++i) ASSERT_TRUE(reader.ReadBytes(1).ok());
  // From 63995 bytes read to 64005: five bytes finish the first block and five come from the
  // second, so the current byte has index 64004.
  ASSERT_TRUE(reader.ReadBytes(10).ok());
  EXPECT_EQ(reader.CurrentByte(), data[BufferSize + 4]);
  EXPECT_EQ(reader.BlocksRead(), 2u);
  ASSERT_TRUE(reader.ReadBytes(1).ok());
  EXPECT_EQ(reader.CurrentByte(), data[BufferSize + 5]);
}

TEST(BlockReader, WithoutADirectoryEntryEveryRefillWantsAFullBlock) {
  MemoryInput input(Pattern(100));
  // The 100 bytes are there but the reported size is 0, so the request is for a full block and
  // comes back short.
  input.ReportSize(0);
  BlockReader reader(input);
  ASSERT_TRUE(reader.OpenReader().ok());
  EXPECT_EQ(reader.ReadBytes(1).number(), errors::kShortRead);
  EXPECT_EQ(input.LastRequestSize(), BufferSize);
  EXPECT_EQ(reader.CurrentByte(), 0) << "no byte of the short block is handed out";
}

TEST(BlockReader, ARefusedReadReportsTheSystemsNumber) {
  MemoryInput input(Pattern(100000));
  input.FailRead(2, 161);
  BlockReader reader(input);
  ASSERT_TRUE(reader.OpenReader().ok());
  // Uses up the first block, so that the next byte needs the second read, the one set to fail.
  for (int i = 0; i < BufferSize; ++i) ASSERT_TRUE(reader.ReadBytes(1).ok());
  EXPECT_EQ(reader.ReadBytes(1).number(), 161);
}

TEST(BlockReader, NoBufferMeans203BeforeTheDirectorySearchOrAnyRead) {
  MemoryInput input(Pattern(100));
  BlockReader reader(input, [](std::size_t) { return BlockMemory(); });
  const Status failed = reader.OpenReader();
  EXPECT_EQ(failed.number(), errors::kNoMemory);
  EXPECT_EQ(reader.FileSize(), 0u);
  EXPECT_EQ(input.Requests(), 0);
}

TEST(BlockReader, CountsFilesBeyondFourGibibytes) {
  MemoryInput input(Bytes{});
  // The size needs more than 32 bits; cut to 32 it would be 1 GiB and give 16778 blocks.
  input.ReportSize(5ull << 30);
  BlockReader reader(input);
  ASSERT_TRUE(reader.OpenReader().ok());
  // 5,368,709,120 bytes: 83,886 whole blocks of 64,000 and a short one.
  EXPECT_EQ(reader.BlockCount(), 83887u);
}

}  // namespace
}  // namespace verslab
