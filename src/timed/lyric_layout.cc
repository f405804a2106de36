/*
 * Cuts a lyric that came as one unbroken line into several, then adds the records that clear the
 * display. CutOneLine first walks the syllables to choose the cuts, then builds line records over
 * the same bytes. LayOut runs it before anything else, so that the new lines get their clearing
 * stamps too. Syllables and lines must already carry their times.
 */
#include "timed/lyric_layout.h"

#include <algorithm>
#include <vector>

namespace verslab::timed {

namespace {

// Characters, not bytes: UTF-8 continuation bytes do not count.
std::uint32_t Characters(std::string_view text) {
  return static_cast<std::uint32_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

bool EndsSentence(std::string_view text) {
  const auto last = text.find_last_not_of(' ');
  return last != std::string_view::npos && (text[last] == '.' || text[last] == '!' || text[last] == '?');
}

// The one line of a song without line ends, cut.
void CutOneLine(LineList& lyric) {
  const TimedLine line = lyric[0];
  const SyllableList syllables = line.syllables;
  const std::size_t n = syllables.size();
  if (n < 2) return;
  std::vector<std::uint32_t> gaps;
  gaps.reserve(n - 1);
  for (std::size_t j = 1; j < n; ++j) gaps.push_back(syllables[j].centiseconds - syllables[j - 1].centiseconds);
  std::nth_element(gaps.begin(), gaps.begin() + static_cast<std::ptrdiff_t>(gaps.size() / 2), gaps.end());
  // The median, so a few long rests do not raise it: gaps of 20, 30 and 200 give 30, and a pause
  // is then 90 or more. At least 1, for with 0 every boundary would count as a pause.
  const std::uint32_t usual = std::max<std::uint32_t>(gaps[gaps.size() / 2], 1);
  gaps = {};

  const auto sung = [](std::string_view text) { return text.find_first_not_of(' ') != std::string_view::npos; };
  // A cut needs words on both sides; between words, a blank.
  const auto cuttable = [&](std::size_t j) { return sung(syllables[j - 1].text) && sung(syllables[j].text); };
  const auto boundary = [&](std::size_t j) {
    return cuttable(j) && (syllables[j - 1].text.ends_with(' ') || syllables[j].text.starts_with(' '));
  };
  // Words without blanks between them (Chinese, Japanese, Thai) are cut
  // between any two syllables.
  const bool blankless = line.syllables.Joined().find(' ') == std::string_view::npos;
  std::vector<std::size_t> cuts;  // first syllables of the lines after the first
  std::size_t from = 0, lastBoundary = 0;
  std::uint32_t characters = Characters(syllables[0].text);
  for (std::size_t j = 1; j < n; ++j) {
    const bool atBoundary = blankless ? cuttable(j) : boundary(j);
    const Syllable s = syllables[j];
    const bool pause = s.centiseconds - syllables[j - 1].centiseconds >= kPauseFactor * usual;
    // 0 means no cut. Without a pause or sentence end, 55 characters and a syllable of 6 to come
    // pass 60 and ask for one; where no place fits, the line runs on past the limit.
    std::size_t cut = 0;
    if (atBoundary && (pause || EndsSentence(syllables[j - 1].text))) {
      cut = j;
    } else if (characters + Characters(s.text) > kMostCharacters ||
               s.endCentiseconds - syllables[from].centiseconds > kMostCentiseconds) {
      // Between words where there is room, else between syllables.
      cut = atBoundary ? j : lastBoundary > from ? lastBoundary : cuttable(j) ? j : 0;
    }
    // A cut at an earlier boundary leaves the syllables from there to j - 1 on the new line, so
    // they are counted again; syllable j is added below.
    if (cut > from) {
      cuts.push_back(cut);
      from = cut;
      characters = 0;
      for (std::size_t k = cut; k < j; ++k) characters += Characters(syllables[k].text);
    }
    if (atBoundary) lastBoundary = j;
    characters += Characters(s.text);
  }
  if (cuts.empty()) return;

  std::vector<SyllableRecord>& records = lyric.Syllables();
  const std::string& bytes = lyric.Bytes();
  const LineRecord whole = lyric.Lines()[0];
  std::vector<LineRecord> lines;
  lines.reserve(cuts.size() + 1);
  // The end as a last cut lets the loop make the final line as well.
  cuts.push_back(n);
  std::size_t first = 0;
  for (const std::size_t next : cuts) {
    SyllableRecord& head = records[whole.firstSyllable + first];
    while (bytes[head.begin] == ' ') ++head.begin;
    // Cuts have words on both sides, so this trim stops within the line.
    std::uint32_t end = next == n ? whole.endByte : records[whole.firstSyllable + next].begin;
    while (bytes[end - 1] == ' ') --end;
    const SyllableRecord& tail = records[whole.firstSyllable + next - 1];
    lines.push_back({static_cast<std::uint32_t>(whole.firstSyllable + first), end, head.centiseconds,
                     tail.endCentiseconds, whole.track});
    first = next;
  }
  lyric.Lines() = std::move(lines);
}

}  // namespace

void LayOut(LineList& lyric, bool noLineEnds) {
  std::vector<LineRecord>& lines = lyric.Lines();
  if (noLineEnds && lines.size() == 1) CutOneLine(lyric);
  const auto firstAfter = [&](std::size_t i) {
    return static_cast<std::uint32_t>(i + 1 < lines.size() ? lines[i + 1].firstSyllable : lyric.Syllables().size());
  };
  // A clearing record holds no syllable: the next record, or the list's end, starts where it does.
  const auto clearing = [&](std::size_t i) { return firstAfter(i) == lines[i].firstSyllable; };
  std::vector<LineRecord> out;
  out.reserve(lines.size() + lines.size() / 4 + 1);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const LineRecord& line = lines[i];
    out.push_back(line);
    if (clearing(i)) continue;
    const bool last = i + 1 == lines.size();
    // The first comparison keeps the unsigned difference from wrapping when lines overlap. A line
    // ending at 1000 before one at 1500 gets a stamp at 1000; before a clearing record none is
    // needed.
    const bool pause = !last && !clearing(i + 1) && lines[i + 1].centiseconds > line.endCentiseconds &&
                       lines[i + 1].centiseconds - line.endCentiseconds >= kLongPause;
    if (last || pause) out.push_back({firstAfter(i), line.endByte, line.endCentiseconds, line.endCentiseconds, line.track});
  }
  lines = std::move(out);
}

}  // namespace verslab::timed
