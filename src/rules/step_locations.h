// The code location that the failure report names: every tested step's own,
// fixed, whatever code moves around it. The segment is the unit that tests
// the step, the offset the step's number in its unit. Both count up in the
// lists below, so no two steps share a location; a new unit or step goes at
// its list's end, so that the numbers users quote stay.
#pragma once

#include <cstdint>

namespace verslab {

struct CodeLocation {
  std::uint16_t segment = 0;
  std::uint16_t offset = 0;
  friend bool operator==(const CodeLocation&, const CodeLocation&) = default;
};

enum class Unit : std::uint16_t { kBlockReader = 1, kLyricScanner, kRun };

// One list per unit, numbered from 1; defined once for each.
template <Unit>
struct Steps;

template <>
struct Steps<Unit::kBlockReader> {
  enum Step : std::uint16_t {
    kAllocateBuffer = 1,
    kRefillBuffer,
  };
};

template <>
struct Steps<Unit::kLyricScanner> {
  enum Step : std::uint16_t {
    kMarkLineEnd = 1,  // a slash or backslash of the lyric track
    kLyricByte,
    kTrailerLineEnd1,
    kTrailerLineEnd2,
    kTrailerLineEnd3,
    kTrailerLine,
    kTrailerLineEnd4,
    kTrailerLineEnd5,
  };
};

template <>
struct Steps<Unit::kRun> {
  enum Step : std::uint16_t {
    kNoMemory = 1,  // a name or message found no memory
    kCloseInput,
    kCloseLyric,
  };
};

// A step of unit U: only that unit's own steps are taken.
template <Unit U>
constexpr CodeLocation At(typename Steps<U>::Step step) {
  return {static_cast<std::uint16_t>(U), static_cast<std::uint16_t>(step)};
}

}  // namespace verslab
