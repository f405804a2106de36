// How a run ends, and the one stop path that ends the process for it.
#pragma once

#include <optional>

#include "engine/status.h"

namespace verslab {

inline constexpr int kBreakStatus = 255;

struct RunEnd {
  int status = 0;
  std::optional<Status> failure;  // a failed step: its report is written
  bool breakKey = false;          // the break key: "^C" is written

  static RunEnd Ok() { return {}; }
  static RunEnd Failed(const Status& failed) { return {failed.number() & 0xFF, failed, false}; }
  static RunEnd BreakKey() { return {kBreakStatus, std::nullopt, true}; }
};

// Ctrl-C and its kin end the run at once; the break key is acted on after
// the next console write. Kept until the process ends.
void InstallBreakHandlers();

// The stop path: for the break key, the keys typed ahead are dropped and
// "^C" shown; the colour found at start comes back; after a failed step the
// report goes to standard output; the process ends with the status.
[[noreturn]] void EndProcess(const RunEnd& end);

}  // namespace verslab
