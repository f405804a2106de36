// LineBuilder: bytes of timed events gathered into lines, with the rules
// every word source shares: a syllable per event and line, `@` information
// lines left out, a paragraph break kept as one line without syllables
// between two lines of words.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace verslab::timed {

struct TickedSyllable {
  std::uint64_t tick = 0;
  std::string bytes;
};

struct TickedLine {
  std::uint16_t track = 0;
  std::uint64_t tick = 0;  // of a paragraph break; a line of words takes its first syllable's
  std::vector<TickedSyllable> syllables;
};

class LineBuilder {
 public:
  // `blankIsParagraph`: an empty line (two line ends in a row) breaks a
  // paragraph as well as an explicit break does.
  explicit LineBuilder(bool blankIsParagraph) : blankIsParagraph_(blankIsParagraph) {}

  // One byte of the event numbered `event`.
  void Put(std::uint16_t track, std::uint64_t tick, std::uint64_t event, char byte);
  void EndLine(std::uint16_t track, std::uint64_t tick, bool paragraph);
  // Ends the open line; the lines so far.
  std::vector<TickedLine> Take();

 private:
  void Complete();

  bool blankIsParagraph_;
  TickedLine current_;
  std::uint64_t currentEvent_ = 0;
  bool paragraphPending_ = false;
  TickedLine paragraph_;
  std::vector<TickedLine> lines_;
};

}  // namespace verslab::timed
