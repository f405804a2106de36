// SRT: one numbered cue per line of words, from its start to its end;
// breaks and clearing stamps are the gaps between cues.
#include "formats/output.h"
#include "formats/renderers.h"

namespace verslab::formats::detail {

namespace {

// SRT has no escapes, and players read HTML-like tags, ASS override blocks
// and ASS's `\N` in its text: those characters become ones that read
// alike. `-->` then never appears either.
constexpr Replacements kSrtText = [] {
  Replacements r = AssMarkupLookAlikes();
  r.Set('<', "\u2039");   // ‹
  r.Set('>', "\u203A");   // ›
  return r;
}();

}  // namespace

void AppendClockTime(std::int64_t milliseconds, char separator, TextBuffer& out) {
  const auto ms = static_cast<std::uint64_t>(milliseconds);
  char time[40];
  const std::uint64_t hours = ms / 3600000;
  // Twelve characters but past 99 hours: a copy of a known length.
  char* at = hours < 100 ? PutTwoDigits(hours, time) : PutNumber(hours, 2, time);
  *at++ = ':';
  at = PutTwoDigits(ms / 60000 % 60, at);
  *at++ = ':';
  at = PutTwoDigits(ms / 1000 % 60, at);
  *at++ = separator;
  *at++ = static_cast<char>('0' + ms % 1000 / 100);
  at = PutTwoDigits(ms % 100, at);
  if (hours < 100) {
    out.append(time, 12);
  } else {
    out.append(time, static_cast<std::size_t>(at - time));
  }
}

void RenderSrt(const timed::TimedLyric& lyric, const RenderOptions& options, Output& output) {
  const Clock clock(options.offsetMilliseconds);
  TextBuffer& out = output.Text();
  TimedWords words;
  std::uint64_t cue = 0;
  for (std::size_t i = 0; i < lyric.lines.size(); ++i) {
    if (!WordsOf(lyric.lines, i, clock, words) || words.blank) continue;
    AppendNumber(++cue, 1, out);
    out += '\n';
    AppendClockTime(words.start, ',', out);
    out += " --> ";
    AppendClockTime(words.end, ',', out);
    out += '\n';
    AppendReplaced(words.text, kSrtText, out);
    out += "\n\n";
    if (!output.LineDone()) return;
  }
}

}  // namespace verslab::formats::detail
