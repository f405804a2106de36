// The run: from the host's arguments to the lyric text file, the console
// messages and the end of the process, the same on every host.
#pragma once

#include <cstdint>

#include "platform/host.h"

namespace verslab {

// What a run learned that its messages do not say, for a host whose end
// returns (the page's, a test's).
struct RunFacts {
  // The track of the latest backslash, once the scan ran to its end; 0 for
  // none.
  std::uint16_t lyricTrack = 0;
};

// Every end takes the one stop path: for the break key the keys typed ahead
// are dropped and "^C" shown; the colour found at start comes back; after a
// failed step the report goes out; the host ends its process with the status.
RunFacts Run(Host& host);

}  // namespace verslab
