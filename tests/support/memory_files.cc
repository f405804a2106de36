#include "support/memory_files.h"

#include <algorithm>
#include <cstring>

#include "engine/lyric_scanner.h"

namespace verslab::testing {

ReadOutcome MemoryInput::ReadUpTo(std::uint8_t* into, std::size_t count) {
  ++requests_;
  lastRequest_ = count;
  if (lastShort_) ++readsAfterShort_;
  if (requests_ == failingRead_) return {0, failError_};
  const std::size_t n = std::min(count, data_.size() - pos_);
  lastShort_ = n < count;
  if (n > 0) std::memcpy(into, data_.data() + pos_, n);
  pos_ += n;
  return {n, errors::kNone};
}

ErrorNumber MemorySink::Write(const std::uint8_t* data, std::size_t size) {
  ++writes_;
  const std::size_t room = capacity_ - std::min(capacity_, stored_.size());
  const std::size_t n = std::min(room, size);
  stored_.insert(stored_.end(), data, data + n);
  return n < size ? error_ : errors::kNone;
}

Extraction Extract(MemoryInput& input, MemorySink& sink) {
  BlockReader reader(input);
  LyricWriter writer(sink);
  LyricScanner scanner(reader, writer);
  Status status = ExtractLyric(reader, scanner);
  // The flush stands for the driver's close of the lyric file.
  if (status.ok()) {
    if (const ErrorNumber flushed = writer.Flush(); flushed != errors::kNone) {
      status = Status(flushed, {SegmentOf("frontend/run_driver.cc"), 0});
    }
  }
  const std::uint64_t handedOut =
      reader.BlocksRead() > 0 ? (reader.BlocksRead() - 1) * BufferSize + reader.BufferPos() : 0;
  return {status, sink.Stored(), handedOut};
}

Extraction Extract(const Bytes& file) {
  MemoryInput input(file);
  MemorySink sink;
  return Extract(input, sink);
}

}  // namespace verslab::testing
