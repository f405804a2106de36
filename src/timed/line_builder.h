// LineBuilder: decoded words gathered into the lyric's lines, with the rules
// every word source shares: a syllable per event and line; lines tidy (no
// blank at either end, and a line of blanks alone is no line); a line that
// starts with `@` (information) left out; a paragraph break kept as a
// clearing stamp between two lines of words. Each syllable ends where its
// note ends, or where the next one starts, whichever comes first.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <optional>
#include <string_view>

#include "timed/timed_lyric.h"

namespace verslab::timed {

class LineBuilder {
 public:
  // A syllable with no note and none after it lasts this long, at most to
  // the song's end.
  static constexpr std::uint32_t kLastHold = 200;

  // `blankIsParagraph`: an empty line (two line ends in a row) breaks a
  // paragraph as well as an explicit break does.
  LineBuilder(std::uint16_t track, bool blankIsParagraph) : track_(track), blankIsParagraph_(blankIsParagraph) {}

  // Room for as many syllables and bytes as the words will likely take, so
  // that the store is not grown twice its size.
  void Reserve(std::size_t syllables, std::size_t bytes) {
    lines_.Syllables().reserve(syllables);
    lines_.Bytes().reserve(bytes);
  }
  // The next event's syllables start at `start` and end by `noteEnd`, the
  // end of the note they are sung on.
  void Event(std::uint32_t start, std::optional<std::uint32_t> noteEnd);
  // A run of the event's words, clean UTF-8, with no line mark in it.
  void Put(std::string_view run);
  void EndLine(bool paragraph);
  // Ends the open line; the lines so far, each stamped from its syllables
  // and each clearing stamp where the line before it ends.
  LineList Take(std::uint32_t songEnd);

 private:
  bool LineOpen() const { return lines_.Syllables().size() > lineStart_; }
  void Complete();
  // The syllable that ends when the next starts.
  struct Pending {
    bool open = false;
    std::size_t syllable = 0;
    std::optional<std::uint32_t> noteEnd;
  };
  void Resolve(std::uint32_t nextStart);

  std::uint16_t track_;
  bool blankIsParagraph_;
  LineList lines_;
  std::size_t lineStart_ = 0;  // the open line's first syllable
  bool lineHasText_ = false;
  bool newEvent_ = false;
  std::uint32_t eventStart_ = 0;
  std::optional<std::uint32_t> eventNoteEnd_;
  Pending pending_, pendingBeforeLine_;
  bool paragraphPending_ = false;
  bool hasLines_ = false;
};

// Event, Resolve and Put are called for each event: inline, for a call
// would cost as much as the rest.
inline void LineBuilder::Event(std::uint32_t start, std::optional<std::uint32_t> noteEnd) {
  eventStart_ = start;
  eventNoteEnd_ = noteEnd;
  newEvent_ = true;
}

inline void LineBuilder::Resolve(std::uint32_t nextStart) {
  if (!pending_.open) return;
  SyllableRecord& s = lines_.Syllables()[pending_.syllable];
  const std::uint32_t end = pending_.noteEnd ? std::min(*pending_.noteEnd, nextStart) : nextStart;
  s.endCentiseconds = std::max(s.centiseconds, end);
  pending_.open = false;
}

inline void LineBuilder::Put(std::string_view run) {
  // A line starts at its first character that is no blank.
  if (!lineHasText_) {
    while (!run.empty() && run.front() == ' ') run.remove_prefix(1);
  }
  if (run.empty()) return;
  std::string& bytes = lines_.Bytes();
  std::vector<SyllableRecord>& syllables = lines_.Syllables();
  if (run.size() > std::numeric_limits<std::uint32_t>::max() - bytes.size()) throw std::bad_alloc();
  if (!LineOpen() || newEvent_) {
    if (!LineOpen()) pendingBeforeLine_ = pending_;
    Resolve(eventStart_);
    syllables.push_back({static_cast<std::uint32_t>(bytes.size()), eventStart_, eventStart_});
    pending_ = {true, syllables.size() - 1, eventNoteEnd_};
    newEvent_ = false;
  }
  bytes += run;
  lineHasText_ = true;
}

}  // namespace verslab::timed
