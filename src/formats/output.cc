#include "formats/output.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "formats/lyric_fields.h"

namespace verslab::formats::detail {

namespace {

// `p` moved past each whole eight bytes beyond ASCII that follow, up to
// `end`: no format replaces one, and a line in most scripts is long runs
// of them.
const char* PastEightsBeyondAscii(const char* p, const char* end) {
  constexpr std::uint64_t kHighBits = 0x8080808080808080u;
  for (std::uint64_t word = 0; end - p >= 8; p += 8) {
    std::memcpy(&word, p, sizeof word);
    if ((word & kHighBits) != kHighBits) break;
  }
  return p;
}

}  // namespace

void TextBuffer::Grow(std::size_t needed) {
  const std::size_t capacity = std::max({needed, 2 * capacity_, std::size_t{80 * 1024}});
  // Left as it comes: every byte is written before it is read.
  std::unique_ptr<char[]> data(new char[capacity]);
  if (size_ > 0) std::memcpy(data.get(), data_.get(), size_);
  data_ = std::move(data);
  capacity_ = capacity;
}

void AppendReplaced(std::string_view text, const Replacements& replacements, TextBuffer& out) {
  const char* const end = text.data() + text.size();
  std::size_t kept = 0;
  for (const char* p = text.data(); p != end;) {
    const auto c = static_cast<unsigned char>(*p++);
    if (c >= 0x80) {
      p = PastEightsBeyondAscii(p, end);
      continue;
    }
    if (!replacements.Replaced(c)) continue;
    const auto at = static_cast<std::size_t>(p - text.data()) - 1;
    out.append(text, kept, at - kept);
    out += replacements.With(c);
    kept = at + 1;
  }
  out.append(text, kept);
}

bool WordsOf(const timed::LineList& lines, std::size_t i, const Clock& clock, TimedWords& words) {
  const timed::TimedLine line = lines[i];
  words.syllables.clear();
  words.blank = true;
  if (line.syllables.empty()) return false;
  words.syllables.reserve(line.syllables.size());
  words.text = TextOf(line);
  const std::uint32_t lineEnd = LineEndOf(lines, i);
  words.start = clock.Milliseconds(line.centiseconds);
  words.end = clock.Milliseconds(lineEnd);
  // A cue of no length is one no player shows: half a second instead.
  constexpr std::int64_t kNoLength = 500;
  if (words.end <= words.start) words.end = words.start + kNoLength;
  std::int64_t before = words.start;
  for (std::size_t s = 0; s < line.syllables.size(); ++s) {
    const timed::Syllable syllable = line.syllables[s];
    TimedSyllable timed;
    timed.start = std::clamp(clock.Milliseconds(syllable.centiseconds), before, words.end);
    timed.end = std::clamp(clock.Milliseconds(SyllableEndOf(line, s, lineEnd)), timed.start, words.end);
    timed.text = TextOf(syllable);
    if (LeadingBlanks(timed.text) < timed.text.size()) words.blank = false;
    words.syllables.push_back(timed);
    before = timed.start;
  }
  return true;
}

}  // namespace verslab::formats::detail
