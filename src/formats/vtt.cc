// WebVTT: one cue per line of words, each syllable after the first behind
// a cue timestamp (`<00:00:01.500>`), which browsers style with :past and
// :future.
#include "formats/output.h"
#include "formats/renderers.h"

namespace verslab::formats::detail {

namespace {

// The character references WebVTT reads; with `>` escaped no cue text
// holds `-->`. Players that show WebVTT through libass (ffmpeg, mpv) take
// `{..}` as an override block and `\N` as a break, which WebVTT has no
// escape for: those characters become ones that read alike, as in SRT.
constexpr Replacements kVttText = [] {
  Replacements r = AssMarkupLookAlikes();
  r.Set('&', "&amp;");
  r.Set('<', "&lt;");
  r.Set('>', "&gt;");
  return r;
}();

}  // namespace

void RenderVtt(const timed::TimedLyric& lyric, const RenderOptions& options, Output& output) {
  const Clock clock(options.offsetMilliseconds);
  TextBuffer& out = output.Text();
  out += "WEBVTT\n";
  TimedWords words;
  for (std::size_t i = 0; i < lyric.lines.size(); ++i) {
    if (!WordsOf(lyric.lines, i, clock, words) || words.blank) continue;
    out += '\n';
    AppendClockTime(words.start, '.', out);
    out += " --> ";
    AppendClockTime(words.end, '.', out);
    out += '\n';
    // A timestamp must fall inside its cue and after the one before it.
    std::int64_t stamped = words.start;
    for (const TimedSyllable& syllable : words.syllables) {
      const std::size_t blanks = LeadingBlanks(syllable.text);
      out.append(syllable.text, 0, blanks);
      if (blanks == syllable.text.size()) continue;
      if (syllable.start > stamped && syllable.start < words.end) {
        out += '<';
        AppendClockTime(syllable.start, '.', out);
        out += '>';
        stamped = syllable.start;
      }
      AppendReplaced(syllable.text.substr(blanks), kVttText, out);
    }
    out += '\n';
    if (!output.LineDone()) return;
  }
}

}  // namespace verslab::formats::detail
