// The batch: from the host's arguments to an .lrc for each FILE, messages on
// standard error and the exit status, the same on every host.
#pragma once

#include "platform/lrc_host.h"

namespace verslab::lrc {

inline constexpr int kAllWritten = 0;
inline constexpr int kSomeFailed = 1;
inline constexpr int kUsageError = 2;

int RunBatch(LrcHost& host);

}  // namespace verslab::lrc
