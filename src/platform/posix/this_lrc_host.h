// verslab-lrc's host on this system, under the name every host's gives it.
#pragma once

#include "platform/posix/posix_lrc_host.h"

namespace verslab {
using ThisLrcHost = PosixLrcHost;
}  // namespace verslab
