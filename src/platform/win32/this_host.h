// verslab's host on this system, under the name every host's gives it.
#pragma once

#include "platform/win32/win32_host.h"

namespace verslab {
using ThisHost = Win32Host;
}  // namespace verslab
