// The one table that turns host error codes into the numbers users see.
#pragma once

#include "engine/status.h"

namespace verslab {

enum class Operation { kRead, kWrite, kClose };

// `err` is an errno value from a failed read, write or close.
ErrorNumber ErrorNumberFor(int err, Operation op);

}  // namespace verslab
