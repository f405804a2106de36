// The stop path that every end of a run takes, the failure report, and the
// handlers for break requests that the run installs at start.
#pragma once

#include <cstdint>
#include <array>
#include <cstddef>
#include <string_view>

#include "engine/status.h"

namespace verslab {

inline constexpr int kBreakStatus = 255;

// Ctrl-C, SIGTERM and SIGHUP end the run at once with 255; Ctrl-\ is the
// break key, acted on after the next console write.
void InstallBreakHandlers();

// Ends the process with `status`: restores the colour and the handlers.
[[noreturn]] void EndRun(int status);

// Ends the process after a failed step, with the report on standard output.
[[noreturn]] void EndRunWithReport(const Status& failed);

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
