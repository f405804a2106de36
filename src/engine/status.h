// Results of input/output steps: an error number (0 for success) and, for a
// failure, the fixed place in the code at which the step was tested.
#pragma once

#include <cstdint>

namespace verslab {

// The numbering that users see in the failure report and as the exit status.
using ErrorNumber = std::uint16_t;

namespace errors {
inline constexpr ErrorNumber kNone = 0;
inline constexpr ErrorNumber kShortRead = 100;
inline constexpr ErrorNumber kShortWrite = 101;
inline constexpr ErrorNumber kNoMemory = 203;
}  // namespace errors

// One segment per source module that tests steps; together with the line of
// the test this makes every failure location unique by construction.
enum class Segment : std::uint16_t {
  kBlockReader = 1,
  kLyricScanner = 2,
  kRunDriver = 3,
};

struct CodeLocation {
  std::uint16_t segment = 0;
  std::uint16_t offset = 0;
  friend bool operator==(const CodeLocation&, const CodeLocation&) = default;
};

class [[nodiscard]] Status {
 public:
  constexpr Status() = default;
  constexpr Status(ErrorNumber number, CodeLocation where) : number_(number), where_(where) {}

  constexpr bool ok() const { return number_ == errors::kNone; }
  constexpr ErrorNumber number() const { return number_; }
  constexpr CodeLocation where() const { return where_; }

 private:
  ErrorNumber number_ = errors::kNone;
  CodeLocation where_{};
};

// The step test: a non-zero code becomes a failure located at the caller's
// line. Keep one step test per line so that no two share a location.
// (__builtin_LINE as a default argument is the caller's line in GCC and
// Clang alike; Clang 14 cannot use std::source_location with libstdc++.)
constexpr Status StepTest(ErrorNumber code, Segment segment,
                          std::uint_least32_t line = __builtin_LINE()) {
  if (code == errors::kNone) return {};
  return {code, {static_cast<std::uint16_t>(segment), static_cast<std::uint16_t>(line)}};
}

}  // namespace verslab
