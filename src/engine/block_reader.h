// BlockReader: the forward-only byte source over the karaoke MIDI file. It
// loads the file in blocks of BufferSize bytes, only when a byte is wanted
// and the buffer is used up, and hands the bytes out one ReadBytes step at a
// time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "engine/status.h"

namespace verslab {

// 64000, not 65536: a block fits one read request counted in 16 bits.
inline constexpr std::uint16_t BufferSize = 64000;

struct ReadOutcome {
  std::size_t bytes = 0;         // bytes delivered, whatever the error
  ErrorNumber error = errors::kNone;
};

// What the reader needs of the host. Abstract so that tests can hand it short
// reads, failed reads and missing directory entries without a disk. Called
// once per block, never per byte.
class InputSource {
 public:
  virtual ~InputSource() = default;
  // Fills `into` with up to `count` bytes from the current position; fewer
  // only at the end of the data or with an error.
  virtual ReadOutcome ReadUpTo(std::uint8_t* into, std::size_t count) = 0;
  // The size that the directory records for the name the input was opened
  // by; 0 when it finds no entry there.
  virtual std::uint64_t RecordedSize() = 0;
};

struct FreeBlock {
  void operator()(std::uint8_t* block) const;
};
using BlockMemory = std::unique_ptr<std::uint8_t[], FreeBlock>;

// Allocation seam, so that a test can refuse the buffer. Returns zeroed memory
// or null.
using BufferAllocator = BlockMemory (*)(std::size_t);
// Straight from the C heap: a refused `new` would have to throw, and with
// memory that short even the exception may not be had.
BlockMemory AllocateZeroed(std::size_t size);

class BlockReader {
 public:
  explicit BlockReader(InputSource& input, BufferAllocator allocate = AllocateZeroed)
      : input_(input), allocate_(allocate) {}

  // Allocates the buffer (203 when it cannot), takes FileSize from the
  // input's directory entry and arms the first refill. Loads no data.
  Status OpenReader();

  // Consumes the next `count` bytes and leaves the last in CurrentByte.
  Status ReadBytes(std::uint8_t count) {
    for (; count > 0; --count) {
      if (bufferPos_ == BufferSize) {
        if (Status refilled = RefillBuffer(); !refilled.ok()) return refilled;
      }
      currentByte_ = blockBuffer_[bufferPos_++];
    }
    return {};
  }

  std::uint8_t CurrentByte() const { return currentByte_; }

  // The bytes that ReadBytes hands out next without a refill.
  std::span<const std::uint8_t> Buffered() const {
    return {blockBuffer_.get() + bufferPos_, static_cast<std::size_t>(BufferSize - bufferPos_)};
  }
  // Consumes `count` (1 or more) of the buffered bytes, as that many
  // ReadBytes(1) calls would.
  void SkipBuffered(std::size_t count) {
    bufferPos_ = static_cast<std::uint16_t>(bufferPos_ + count);
    currentByte_ = blockBuffer_[bufferPos_ - 1];
  }

  void CloseReader() { blockBuffer_.reset(); }

  // The counters, for tests and measurements.
  std::uint64_t FileSize() const { return fileSize_; }
  std::uint64_t BlockCount() const { return blockCount_; }
  std::uint64_t BlocksRead() const { return blocksRead_; }
  std::uint16_t ReadCount() const { return readCount_; }
  std::uint16_t BufferPos() const { return bufferPos_; }

 private:
  Status RefillBuffer();

  InputSource& input_;
  BufferAllocator allocate_;
  BlockMemory blockBuffer_;
  // 64-bit, so that files of 2 GiB and more are counted right.
  std::uint64_t fileSize_ = 0;
  std::uint64_t blockCount_ = 0;
  std::uint64_t blocksRead_ = 0;
  std::uint16_t readCount_ = 0;
  std::uint16_t bufferPos_ = 0;
  std::uint8_t currentByte_ = 0;
};

}  // namespace verslab
