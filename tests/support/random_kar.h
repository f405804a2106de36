// Seeded random karaoke files, well-formed and damaged: texts full of marks
// and 0xFF bytes, other meta events, stray 0xFF, system-exclusive data,
// chunk lengths that are wrong or too wide, files cut short.
#pragma once

#include <cstdint>
#include <random>
#include <string>

#include "support/kar_builder.h"

namespace verslab::testing {

class RandomKar {
 public:
  explicit RandomKar(std::uint32_t seed) : rng_(seed) {}

  unsigned Below(unsigned n) { return static_cast<unsigned>(rng_() % n); }
  bool OneIn(unsigned n) { return Below(n) == 0; }

  std::string Text();
  Bytes Events();
  // A track chunk whose declared length is mostly right, sometimes not.
  Bytes Chunk();
  Bytes File();
  // The size for the directory search to report: mostly the file's own.
  std::uint64_t ReportedSize(const Bytes& file);

 private:
  std::mt19937 rng_;
};

}  // namespace verslab::testing
