// verslab's host on this system, under the name every host's gives it.
#pragma once

#include "platform/posix/posix_host.h"

namespace verslab {
using ThisHost = PosixHost;
}  // namespace verslab
