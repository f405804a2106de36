// The failure report's text, the same on every host and in the page.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "engine/status.h"

namespace verslab {

// "Runtime error NNN at SSSS:OOOO." and a line end; built without the heap,
// so that it shows when memory has run out.
class FailureReportLine {
 public:
  explicit FailureReportLine(const Status& failed);
  std::string_view text() const { return {text_.data(), size_}; }

 private:
  std::array<char, 40> text_{};
  std::size_t size_ = 0;
};

}  // namespace verslab
