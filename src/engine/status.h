// Results of input/output steps: an error number (0 for success) and, for a
// failure, the location of the step that was tested.
#pragma once

#include "rules/numbers.h"
#include "rules/step_locations.h"

namespace verslab {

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

// The step test: a non-zero code becomes a failure of the step at `where`.
constexpr Status StepTest(ErrorNumber code, CodeLocation where) {
  if (code == errors::kNone) return {};
  return {code, where};
}

}  // namespace verslab
