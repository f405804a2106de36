#include "timed/line_builder.h"

#include <algorithm>
#include <limits>
#include <new>
#include <utility>

namespace verslab::timed {

void LineBuilder::Put(std::uint16_t track, std::uint64_t tick, std::uint64_t event, char byte) {
  std::string& bytes = done_.lines.Bytes();
  std::vector<SyllableRecord>& syllables = done_.lines.Syllables();
  if (bytes.size() == std::numeric_limits<std::uint32_t>::max()) throw std::bad_alloc();
  if (!LineOpen() || currentEvent_ != event) {
    if (!LineOpen()) lineTrack_ = track;
    if (tick >= kFarTick) done_.farTicks.push_back({static_cast<std::uint32_t>(syllables.size()), tick});
    const auto stamp = static_cast<std::uint32_t>(std::min<std::uint64_t>(tick, kFarTick));
    syllables.push_back({static_cast<std::uint32_t>(bytes.size()), stamp});
    currentEvent_ = event;
  }
  bytes.push_back(byte);
}

void LineBuilder::EndLine(std::uint16_t track, std::uint64_t tick, bool paragraph) {
  if (LineOpen()) {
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
  std::string& bytes = done_.lines.Bytes();
  std::vector<SyllableRecord>& syllables = done_.lines.Syllables();
  std::vector<LineRecord>& lines = done_.lines.Lines();
  const SyllableRecord first = syllables[lineStart_];
  // Soft-karaoke information (@K, @T, @I...) is never words.
  if (bytes[first.begin] == '@') {
    bytes.resize(first.begin);
    syllables.resize(lineStart_);
    while (!done_.farTicks.empty() && done_.farTicks.back().syllable >= lineStart_) done_.farTicks.pop_back();
    return;
  }
  if (paragraphPending_ && hasLines_) {
    lines.push_back({static_cast<std::uint32_t>(lineStart_), 0, paragraphTrack_});
    done_.paragraphTicks.push_back(paragraphTick_);
  }
  paragraphPending_ = false;
  lines.push_back({static_cast<std::uint32_t>(lineStart_), 0, lineTrack_});
  lineStart_ = syllables.size();
  hasLines_ = true;
}

TickedLines LineBuilder::Take() {
  if (LineOpen()) Complete();
  paragraphPending_ = false;
  lineStart_ = 0;
  hasLines_ = false;
  return std::move(done_);
}

}  // namespace verslab::timed
