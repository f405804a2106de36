#include "engine/block_reader.h"

#include <cstring>
#include <cstdlib>

namespace verslab {

void FreeBlock::operator()(std::uint8_t* block) const { std::free(block); }

BlockMemory AllocateZeroed(std::size_t size) {
  return BlockMemory(static_cast<std::uint8_t*>(std::calloc(size, 1)));
}

Status BlockReader::OpenReader() {
  blockBuffer_ = allocate_(BufferSize);
  if (!blockBuffer_) return StepTest(errors::kNoMemory);
  fileSize_ = input_.RecordedSize();
  blocksRead_ = 0;
  bufferPos_ = BufferSize;
  blockCount_ = fileSize_ / BufferSize + (fileSize_ % BufferSize > 0 ? 1 : 0);
  readCount_ = BufferSize;
  return {};
}

Status BlockReader::RefillBuffer() {
  ++blocksRead_;
  if (blocksRead_ == blockCount_) {
    const auto rest = static_cast<std::uint16_t>(fileSize_ % BufferSize);
    readCount_ = rest > 0 ? rest : BufferSize;
  }
  const ReadOutcome got = input_.ReadUpTo(blockBuffer_.get(), readCount_);
  const ErrorNumber code = got.error != errors::kNone ? got.error
                           : got.bytes < readCount_   ? errors::kShortRead
                                                      : errors::kNone;
  if (Status read = StepTest(code); !read.ok()) return read;
  // Past the data of a short block the buffer reads as zeros, never as what
  // an earlier block left there: stale bytes would pass for later text.
  std::memset(blockBuffer_.get() + readCount_, 0, BufferSize - readCount_);
  bufferPos_ = 0;
  return {};
}

}  // namespace verslab
