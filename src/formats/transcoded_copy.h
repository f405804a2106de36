// The lyric with its words as clean UTF-8, for the renderers, while the
// engine still hands out the bytes as the file holds them.
#pragma once

#include "timed/timed_lyric.h"

namespace verslab::formats {

// Words that are UTF-8 are kept, others converted by `transcoder` (null:
// U+FFFD for each byte); control characters left out, a tab a blank.
timed::TimedLyric TranscodedCopy(const timed::TimedLyric& lyric, timed::Transcoder* transcoder);

}  // namespace verslab::formats
