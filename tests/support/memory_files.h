// In-memory stand-ins for the input file and the lyric text file, and a
// whole extraction over them: the engine without a disk or a terminal.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <string_view>

#include "engine/block_reader.h"
#include "engine/lyric_writer.h"
#include "engine/status.h"
#include "support/kar_builder.h"

namespace verslab::testing {

class MemoryInput final : public InputSource {
 public:
  explicit MemoryInput(Bytes data) : data_(std::move(data)), size_(data_.size()) {}

  // The size that the directory search reports, when it differs from the data.
  MemoryInput& ReportSize(std::uint64_t size) {
    size_ = size;
    return *this;
  }
  // Makes the read request number `n` (from 1) fail with `error`.
  MemoryInput& FailRead(int n, ErrorNumber error) {
    failingRead_ = n;
    failError_ = error;
    return *this;
  }

  ReadOutcome ReadUpTo(std::uint8_t* into, std::size_t count) override;
  std::uint64_t RecordedSize() override { return size_; }

  int Requests() const { return requests_; }
  // Requests made after one came back short, and whether the last did.
  int ReadsAfterShort() const { return readsAfterShort_; }
  bool LastReadWasShort() const { return lastShort_; }
  std::size_t LastRequestSize() const { return lastRequest_; }
  std::size_t Position() const { return pos_; }

 private:
  Bytes data_;
  std::uint64_t size_;
  std::size_t pos_ = 0;
  int requests_ = 0;
  std::size_t lastRequest_ = 0;
  int readsAfterShort_ = 0;
  bool lastShort_ = false;
  int failingRead_ = 0;
  ErrorNumber failError_ = errors::kNone;
};

class MemorySink final : public TextSink {
 public:
  // A disk that holds `capacity` bytes, then reports `error`.
  explicit MemorySink(std::size_t capacity = SIZE_MAX, ErrorNumber error = errors::kShortWrite)
      : capacity_(capacity), error_(error) {}

  ErrorNumber Write(const std::uint8_t* data, std::size_t size) override;

  const Bytes& Stored() const { return stored_; }
  int Writes() const { return writes_; }

 private:
  std::size_t capacity_;
  ErrorNumber error_;
  Bytes stored_;
  int writes_ = 0;
};

struct Extraction {
  Status status;  // the first failed step, or ok
  Bytes stored;   // what reached the sink, final flush included on success
  std::uint64_t handedOut = 0;  // bytes that the reader handed to the scanner
};

// ExtractLyric and the closing flush, as a run does.
Extraction Extract(MemoryInput& input, MemorySink& sink);
Extraction Extract(const Bytes& file);

}  // namespace verslab::testing
