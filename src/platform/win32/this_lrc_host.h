// verslab-lrc's host on this system, under the name every host's gives it.
#pragma once

#include "platform/win32/win32_lrc_host.h"

namespace verslab {
using ThisLrcHost = Win32LrcHost;
}  // namespace verslab
