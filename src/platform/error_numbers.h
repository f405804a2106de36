// The one table per host that turns the host's error code of a failed step
// into the number users see.
#pragma once

#include <cstdint>

#include "rules/numbers.h"

namespace verslab {

enum class Operation { kRead, kWrite, kClose };

// `code` is the host's error code of a failed read, write or close (errno on
// POSIX, GetLastError on Windows).
ErrorNumber ErrorNumberFor(std::uint32_t code, Operation op);

}  // namespace verslab
