// Results of input/output steps: an error number (0 for success) and, for a
// failure, the fixed place in the code at which the step was tested.
#pragma once

#include <cstdint>
#include <string_view>

namespace verslab {

// The numbering that users see in the failure report and as the exit status.
using ErrorNumber = std::uint16_t;

namespace errors {
inline constexpr ErrorNumber kNone = 0;
inline constexpr ErrorNumber kShortRead = 100;
inline constexpr ErrorNumber kShortWrite = 101;
inline constexpr ErrorNumber kNoMemory = 203;
}  // namespace errors

struct CodeLocation {
  std::uint16_t segment = 0;
  std::uint16_t offset = 0;
  friend bool operator==(const CodeLocation&, const CodeLocation&) = default;
};

// The segment of every source file that tests steps, so that no two files
// share one. A test checks that every file with a step test is listed here
// and that no line holds two.
inline constexpr struct {
  std::string_view file;
  std::uint16_t segment;
} kStepSegments[] = {
    {"engine/block_reader.cc", 1},
    {"engine/lyric_scanner.cc", 2},
    {"frontend/run.cc", 3},
    {"engine/lyric_scanner.h", 4},
};

// The segment of the source file `path` ends with; 0 for none.
constexpr std::uint16_t SegmentOf(std::string_view path) {
  for (const auto& entry : kStepSegments) {
    if (path.ends_with(entry.file)) return entry.segment;
  }
  return 0;
}

// Where a step test stands: its file and line, taken at the caller's place
// (__builtin_LINE and __builtin_FILE as default arguments, since Clang 14 has
// no std::source_location with libstdc++).
struct StepSite {
  const char* file;
  std::uint_least32_t line;
  constexpr StepSite(std::uint_least32_t l = __builtin_LINE(), const char* f = __builtin_FILE())
      : file(f), line(l) {}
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

// The step test: a non-zero code becomes a failure located at the caller.
// The segment is looked up only then, off the path of every byte.
constexpr Status StepTest(ErrorNumber code, StepSite site = {}) {
  if (code == errors::kNone) return {};
  return {code, {SegmentOf(site.file), static_cast<std::uint16_t>(site.line)}};
}

}  // namespace verslab
