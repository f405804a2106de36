// A second, deliberately plain reading of the extraction rules: one byte at
// a time, its own block model, no shortcuts. The engine's fast paths are
// checked against it.
#pragma once

#include <cstdint>

#include "support/kar_builder.h"

namespace verslab::testing {

struct ReferenceResult {
  std::uint16_t number = 0;  // 0, or the error that ended the walk
  Bytes stored;              // what reaches the disk: whole blocks on failure
  int requests = 0;          // read requests made of the input
};

// `reportedSize` is the size that the directory search finds.
ReferenceResult ReferenceWalk(const Bytes& file, std::uint64_t reportedSize);

}  // namespace verslab::testing
