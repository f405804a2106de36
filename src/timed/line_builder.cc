#include "timed/line_builder.h"

#include <utility>

namespace verslab::timed {

void LineBuilder::Put(std::uint16_t track, std::uint64_t tick, std::uint64_t event, char byte) {
  if (current_.syllables.empty() || currentEvent_ != event) {
    if (current_.syllables.empty()) current_.track = track;
    current_.syllables.emplace_back();
    currentTicks_.push_back(tick);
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
    paragraphTrack_ = track;
    paragraphTick_ = tick;
  }
}

void LineBuilder::Complete() {
  // Soft-karaoke information (@K, @T, @I...) is never words.
  if (current_.syllables.front().bytes.front() != '@') {
    if (paragraphPending_ && !done_.lines.empty()) {
      TimedLine paragraph;
      paragraph.track = paragraphTrack_;
      done_.lines.push_back(std::move(paragraph));
      done_.ticks.push_back(paragraphTick_);
    }
    paragraphPending_ = false;
    current_.syllables.shrink_to_fit();  // words are most of what a reading keeps
    done_.lines.push_back(std::move(current_));
    done_.ticks.insert(done_.ticks.end(), currentTicks_.begin(), currentTicks_.end());
  }
  current_ = {};
  currentTicks_.clear();
}

TickedLines LineBuilder::Take() {
  if (!current_.syllables.empty()) Complete();
  paragraphPending_ = false;
  return std::move(done_);
}

}  // namespace verslab::timed
