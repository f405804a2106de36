#include "timed/line_builder.h"

#include <utility>

namespace verslab::timed {

void LineBuilder::Put(std::uint16_t track, std::uint64_t tick, std::uint64_t event, char byte) {
  if (current_.syllables.empty() || currentEvent_ != event) {
    if (current_.syllables.empty()) current_.track = track;
    current_.syllables.push_back({tick, {}});
    currentEvent_ = event;
  }
  current_.syllables.back().bytes.push_back(byte);
}

void LineBuilder::EndLine(std::uint16_t track, std::uint64_t tick, bool paragraph) {
  if (!current_.syllables.empty()) {
    Complete();
  } else if (blankIsParagraph_) {
    paragraph = true;
  }
  if (paragraph && !paragraphPending_) {
    paragraphPending_ = true;
    paragraph_ = {track, tick, {}};
  }
}

void LineBuilder::Complete() {
  // Soft-karaoke information (@K, @T, @I...) is never words.
  if (current_.syllables.front().bytes.front() != '@') {
    if (paragraphPending_ && !lines_.empty()) lines_.push_back(std::move(paragraph_));
    paragraphPending_ = false;
    lines_.push_back(std::move(current_));
  }
  current_ = {};
}

std::vector<TickedLine> LineBuilder::Take() {
  if (!current_.syllables.empty()) Complete();
  paragraphPending_ = false;
  return std::move(lines_);
}

}  // namespace verslab::timed
