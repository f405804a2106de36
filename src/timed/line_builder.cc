/*
 * Closes the lines that Event and Put fill, and at the end stamps them. EndLine completes the open
 * line or notes a paragraph break, which waits until the next kept line. Take comes last: it ends
 * the final syllable, times the lines from their syllables and moves the store out.
 */
#include "timed/line_builder.h"

#include <algorithm>
#include <limits>
#include <new>

namespace verslab::timed {

void LineBuilder::EndLine(bool paragraph) {
  if (LineOpen()) {
    Complete();
  } else if (blankIsParagraph_) {
    paragraph = true;
  }
  paragraphPending_ = paragraphPending_ || paragraph;
}

void LineBuilder::Complete() {
  std::string& bytes = lines_.Bytes();
  std::vector<SyllableRecord>& syllables = lines_.Syllables();
  std::vector<LineRecord>& lines = lines_.Lines();
  lineHasText_ = false;
  const std::uint32_t first = syllables[lineStart_].begin;
  // Soft-karaoke information (@K, @T, @I...) is never words.
  if (bytes[first] == '@') {
    bytes.resize(first);
    syllables.resize(lineStart_);
    // Put had already ended the syllable before this line at this line's start; open again, it
    // ends at the next kept syllable or its own note instead.
    pending_ = pendingBeforeLine_;
    return;
  }
  // The line's first byte is no blank: trailing blanks go, and with them a
  // last syllable of blanks alone, which then ends nothing.
  while (bytes.back() == ' ') {
    bytes.pop_back();
    if (bytes.size() == syllables.back().begin) {
      syllables.pop_back();
      pending_.open = false;
    }
  }
  // The clearing record has the same first syllable as the line after it, so it holds none, which
  // is how Take knows it.
  if (paragraphPending_ && hasLines_) lines.push_back({static_cast<std::uint32_t>(lineStart_), first, 0, 0, track_});
  paragraphPending_ = false;
  lines.push_back({static_cast<std::uint32_t>(lineStart_), static_cast<std::uint32_t>(bytes.size()), 0, 0, track_});
  lineStart_ = syllables.size();
  hasLines_ = true;
}

LineList LineBuilder::Take(std::uint32_t songEnd) {
  if (LineOpen()) Complete();
  std::vector<SyllableRecord>& syllables = lines_.Syllables();
  if (pending_.open) {
    SyllableRecord& last = syllables[pending_.syllable];
    const std::uint32_t hold = last.centiseconds + std::min(kLastHold, std::numeric_limits<std::uint32_t>::max() - last.centiseconds);
    // From 1000 the hold runs to 1200; a song ending at 1100 cuts it there, one ending at 900
    // leaves 1000.
    last.endCentiseconds = pending_.noteEnd ? *pending_.noteEnd : std::max(last.centiseconds, std::min(hold, songEnd));
    pending_.open = false;
  }
  std::vector<LineRecord>& lines = lines_.Lines();
  std::uint32_t sungTo = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    LineRecord& line = lines[i];
    const std::size_t next = i + 1 < lines.size() ? lines[i + 1].firstSyllable : syllables.size();
    if (next == line.firstSyllable) {
      line.centiseconds = line.endCentiseconds = sungTo;
      continue;
    }
    line.centiseconds = syllables[line.firstSyllable].centiseconds;
    line.endCentiseconds = sungTo = syllables[next - 1].endCentiseconds;
  }
  return std::move(lines_);
}

}  // namespace verslab::timed
