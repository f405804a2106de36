// The failure report's line, the same on every host and in the page.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "rules/numbers.h"
#include "rules/step_locations.h"

namespace verslab {

// "Runtime error NNN at SSSS:OOOO." and a line end: the error number in three
// decimal digits, the location in upper-case hexadecimal. Built without the
// heap, so that it shows when memory has run out.
class FailureReportLine {
 public:
  FailureReportLine(ErrorNumber number, CodeLocation where);
  std::string_view text() const { return {text_.data(), size_}; }

 private:
  std::array<char, 40> text_{};
  std::size_t size_ = 0;
};

}  // namespace verslab
