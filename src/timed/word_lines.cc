#include "timed/word_lines.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "timed/line_builder.h"

namespace verslab::timed {

namespace {

// How many bytes the UTF-8 character that `text` ends in lacks.
std::size_t MissingAtEnd(std::string_view text) {
  for (std::size_t back = 1; back <= std::min<std::size_t>(4, text.size()); ++back) {
    const auto b = static_cast<std::uint8_t>(text[text.size() - back]);
    if ((b & 0xC0) == 0x80) continue;
    const std::size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    return length > back ? length - back : 0;
  }
  return 0;
}

bool IsUtf8(std::string_view name) {
  return name.size() == 5 && (name[0] | 0x20) == 'u' && (name[1] | 0x20) == 't' && (name[2] | 0x20) == 'f' &&
         name[3] == '-' && name[4] == '8';
}

constexpr std::array<bool, 256> EndsRun(bool marks) {
  std::array<bool, 256> ends{};
  ends['\r'] = ends['\n'] = true;
  ends['/'] = ends['\\'] = marks;
  return ends;
}
constexpr std::array<bool, 256> kEndsAtLineEnds = EndsRun(false), kEndsWithMarks = EndsRun(true);

}  // namespace

LineList SourceLines(const WordSources::Candidate& candidate, WordDecoder& words, TempoMap& tempos, Melody& melody,
                     std::uint32_t songEnd, bool& lineEnds) {
  const EventTrack& events = *candidate.events;
  {
    std::vector<std::uint64_t> ticks;
    ticks.reserve(events.events());
    EventTrack::Cursor cursor(events);
    std::uint64_t tick = 0;
    for (std::string_view raw; cursor.Next(tick, raw);) ticks.push_back(tick);
    melody.Choose(ticks);
  }
  const bool verslabsRule = candidate.source == WordSource::kTextEvents;
  LineBuilder lines(events.track(), !verslabsRule);
  lines.Reserve(events.events(), events.textBytes());
  bool afterBackslash = !verslabsRule;
  // verslab's rule has a backslash at least, a line mark of its own.
  lineEnds = verslabsRule;
  bool afterCr = false;
  // The bytes that end a run of words: line ends, and the marks where the
  // source has them.
  const bool slashMarks = verslabsRule || candidate.marks;
  const std::array<bool, 256>& endsRun = slashMarks ? kEndsWithMarks : kEndsAtLineEnds;
  const bool utf8 = IsUtf8(words.Name());
  std::string text, joined;
  std::size_t taken = 0;  // bytes of this event that the one before took
  EventTrack::Cursor cursor(events);
  std::uint64_t tick = 0;
  for (std::string_view raw; cursor.Next(tick, raw);) {
    raw.remove_prefix(std::min(taken, raw.size()));
    taken = 0;
    if (const std::size_t missing = utf8 ? MissingAtEnd(raw) : 0; missing > 0) {
      // A character split between events goes with the one it starts in.
      EventTrack::Cursor ahead = cursor;
      std::uint64_t nextTick = 0;
      std::string_view next;
      if (ahead.Next(nextTick, next) && next.size() >= missing &&
          std::all_of(next.begin(), next.begin() + static_cast<std::ptrdiff_t>(missing),
                      [](char c) { return (static_cast<std::uint8_t>(c) & 0xC0) == 0x80; })) {
        joined.assign(raw);
        joined.append(next.substr(0, missing));
        raw = joined;
        taken = missing;
      }
    }
    text.clear();
    words.Decode(raw, text);
    const std::optional<std::uint64_t> noteEnd = melody.EndOfNoteAt(tick);
    lines.Event(tempos.Centiseconds(tick),
                noteEnd ? std::optional<std::uint32_t>(tempos.Centiseconds(*noteEnd)) : std::nullopt);
    // The bytes between marks go to the line as one run: most of the words.
    // Pointers into a view, for `text` itself is reloaded after every call.
    const std::string_view decoded = text;
    const char* const end = decoded.data() + decoded.size();
    for (const char* from = decoded.data(); from != end;) {
      const char* at = from;
      while (at != end && !endsRun[static_cast<std::uint8_t>(*at)]) ++at;
      if (at != from) {
        if (afterBackslash) lines.Put({from, static_cast<std::size_t>(at - from)});
        afterCr = false;
      }
      if (at == end) break;
      const char ch = *at;
      from = at + 1;
      if (verslabsRule) {
        // verslab's rule in one track: words after its first backslash;
        // line ends are marks of other sources only.
        if (ch == '/' || ch == '\\') {
          if (afterBackslash) lines.EndLine(ch == '\\');
          afterBackslash = afterBackslash || ch == '\\';
        }
        continue;
      }
      const bool crLf = afterCr && ch == '\n';
      afterCr = ch == '\r';
      if (crLf) continue;
      lines.EndLine(ch == '\\');
      lineEnds = true;
    }
  }
  return lines.Take(songEnd);
}


}  // namespace verslab::timed
