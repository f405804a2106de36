// LineBuilder: bytes of timed events gathered into lines, with the rules
// every word source shares: a syllable per event and line, `@` information
// lines left out, a paragraph break kept as one line without syllables
// between two lines of words.
#pragma once

#include <cstdint>
#include <vector>

#include "timed/timed_lyric.h"

namespace verslab::timed {

// A syllable's tick that does not fit its record's stamp.
struct FarTick {
  std::uint32_t syllable = 0;
  std::uint64_t tick = 0;
};
// The record's stamp of a syllable whose tick is in `farTicks`.
inline constexpr std::uint32_t kFarTick = 0xFFFFFFFF;

// Lines whose stamps are still ticks, so that stamping fills the store in
// place and the words are never held twice: a syllable's tick in its
// record's stamp (ticks of a real song fit in 32 bits), else in
// `farTicks`; each paragraph break's in `paragraphTicks`, in order.
struct TickedLines {
  LineList lines;
  std::vector<FarTick> farTicks;
  std::vector<std::uint64_t> paragraphTicks;
};

class LineBuilder {
 public:
  // `blankIsParagraph`: an empty line (two line ends in a row) breaks a
  // paragraph as well as an explicit break does.
  explicit LineBuilder(bool blankIsParagraph) : blankIsParagraph_(blankIsParagraph) {}

  // One byte of the event numbered `event`.
  void Put(std::uint16_t track, std::uint64_t tick, std::uint64_t event, char byte);
  void EndLine(std::uint16_t track, std::uint64_t tick, bool paragraph);
  bool HasLines() const { return hasLines_; }
  // Ends the open line; the lines so far.
  TickedLines Take();

 private:
  void Complete();
  bool LineOpen() { return done_.lines.Syllables().size() > lineStart_; }

  bool blankIsParagraph_;
  // The open line's syllables are the store's last, from lineStart_.
  std::size_t lineStart_ = 0;
  std::uint16_t lineTrack_ = 0;
  std::uint64_t currentEvent_ = 0;
  bool paragraphPending_ = false;
  std::uint16_t paragraphTrack_ = 0;
  std::uint64_t paragraphTick_ = 0;
  bool hasLines_ = false;
  TickedLines done_;
};

}  // namespace verslab::timed
