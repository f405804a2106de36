/*
 * Builds a second lyric whose tags and syllables have gone through the UTF-8 cleaning, with the
 * transcoder first for text that is not valid UTF-8. Tags are judged one by one, but lyrics a line
 * at a time, and each line is rebuilt syllable by syllable with its start times and track before
 * it is added to the copy.
 */
#include "formats/transcoded_copy.h"

#include <algorithm>
#include <string>
#include <vector>

#include "timed/text_encoding.h"

namespace verslab::formats {

namespace {

void AppendWords(std::string_view raw, bool isUtf8, timed::Transcoder* transcoder, std::string& out) {
  if (isUtf8 || transcoder == nullptr) return timed::AppendCleanUtf8(raw, out);
  std::string converted;
  transcoder->ToUtf8(raw, converted);
  timed::AppendCleanUtf8(converted, out);  // a host's converter is trusted no further
}

std::string Tag(std::string_view raw, timed::Transcoder* transcoder) {
  std::string text;
  AppendWords(raw, timed::IsValidUtf8(raw), transcoder, text);
  return text;
}

}  // namespace

timed::TimedLyric TranscodedCopy(const timed::TimedLyric& lyric, timed::Transcoder* transcoder) {
  timed::TimedLyric copy;
  copy.source = lyric.source;
  copy.whyNone = lyric.whyNone;
  copy.lengthCentiseconds = lyric.lengthCentiseconds;
  copy.titleBytes = Tag(lyric.titleBytes, transcoder);
  copy.artistBytes = Tag(lyric.artistBytes, transcoder);
  std::vector<std::string> texts;
  std::vector<timed::Syllable> syllables;
  for (const timed::TimedLine line : lyric.lines) {
    const std::string_view joined = line.syllables.Joined();
    // Judged over the whole line, since a syllable holding half a character would fail the test
    // alone.
    const bool isUtf8 = timed::IsValidUtf8(joined);
    texts.assign(line.syllables.size(), std::string());
    syllables.clear();
    std::size_t at = 0;       // where the next syllable's characters start
    std::size_t nominal = 0;  // where its bytes start in the file
    for (std::size_t i = 0; i < line.syllables.size(); ++i) {
      const timed::Syllable syllable = line.syllables[i];
      std::string_view raw = syllable.bytes;
      nominal += raw.size();
      if (isUtf8) {
        // A character split between events goes with the one it starts in.
        std::size_t end = std::max(at, nominal);
        while (end < joined.size() && (static_cast<unsigned char>(joined[end]) & 0xC0) == 0x80) ++end;
        // With "é" split as C3 | A9 61, the first syllable's end moves from 1 to 2 and takes both
        // bytes; the second runs from 2 to 3 and keeps "a". A syllable holding only the rest of a
        // character becomes empty but keeps its time.
        raw = joined.substr(at, end - at);
        at = end;
      }
      AppendWords(raw, isUtf8, transcoder, texts[i]);
      syllables.push_back({syllable.centiseconds, texts[i]});
    }
    copy.lines.Add(line.centiseconds, line.track, syllables);
  }
  return copy;
}

}  // namespace verslab::formats
