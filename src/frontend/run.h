// The run: from the host's arguments to the lyric text file, the console
// messages and the end of the process, the same on every host.
#pragma once

#include "platform/host.h"

namespace verslab {

// Every end takes the one stop path: for the break key the keys typed ahead
// are dropped and "^C" shown; the colour found at start comes back; after a
// failed step the report goes out; the host ends its process with the status.
void Run(Host& host);

}  // namespace verslab
