// What the tests expect of every run: the texts that are the same in many
// cases, and one small song with its lyric file.
#pragma once

#include <string>

#include "support/kar_builder.h"

namespace verslab::testing {

inline const std::string kPleaseWait = "\r\nPlease wait !\r\n";
inline const std::string kTrailerBlock =
    "\r\n\r\n\r\n                <<<  This text was ripped with VERSLAB.  >>> \r\n\r\n";

inline std::string AsText(const Bytes& b) { return std::string(b.begin(), b.end()); }

// An info track, and a lyric track of "\Hel", "lo/" and "world" between notes.
inline Bytes SongFile() {
  return KarFile({TrackBuilder().Text("@KTest").Chunk(),
                  TrackBuilder().Text("\\Hel").Note(60, 96).Text("lo/").Note(62, 96).Text("world").Chunk()});
}
inline const std::string kSongLyric = "Hello\r\nworld" + kTrailerBlock;

}  // namespace verslab::testing
