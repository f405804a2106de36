// LyricWriter: the lyric text file's 128-byte output buffer. Text reaches the
// sink only in whole 128-byte blocks, and the last, partial block only at
// Flush; a run that ends early thus leaves exactly its complete blocks.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/status.h"

namespace verslab {

// Where the blocks go. Abstract so that tests can fill the disk.
class TextSink {
 public:
  virtual ~TextSink() = default;
  // Stores all `size` bytes or says why not (101 when it stored fewer).
  virtual ErrorNumber Write(const std::uint8_t* data, std::size_t size) = 0;
};

class LyricWriter {
 public:
  static constexpr std::size_t kBlockSize = 128;

  explicit LyricWriter(TextSink& sink) : sink_(sink) {}

  // Each returns the error of the block write it caused, if any.
  ErrorNumber PutByte(std::uint8_t byte) {
    block_[used_++] = byte;
    return used_ == kBlockSize ? WriteBlock() : errors::kNone;
  }
  ErrorNumber PutText(std::string_view text) {
    for (const char c : text) {
      if (const ErrorNumber e = PutByte(static_cast<std::uint8_t>(c)); e != errors::kNone) return e;
    }
    return errors::kNone;
  }
  ErrorNumber PutLineEnd() {
    if (const ErrorNumber e = PutByte('\r'); e != errors::kNone) return e;
    return PutByte('\n');
  }

  // Hands the incomplete last block to the sink.
  ErrorNumber Flush() { return used_ > 0 ? WriteBlock() : errors::kNone; }

 private:
  ErrorNumber WriteBlock();

  TextSink& sink_;
  std::array<std::uint8_t, kBlockSize> block_{};
  std::size_t used_ = 0;
};

}  // namespace verslab
