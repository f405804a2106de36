// LRC: `[mm:ss.xx]words` lines, LF-ended, UTF-8 without a byte order mark.
// LF because players on every system read it and the tags of the format
// come from Unix tools; a stamp alone is a break that clears the display.
#include "formats/lyric_fields.h"
#include "formats/output.h"
#include "formats/renderers.h"

namespace verslab::formats::detail {

namespace {

// An LRC reader takes `[..]` as a stamp or a tag and `<..>` as a word's
// stamp wherever they stand, and ffmpeg's hands the text on as ASS, where
// `{..}` is an override block and `\N` a break: in words and tags they
// become characters that read alike and that common fonts hold.
constexpr Replacements kLrcText = [] {
  Replacements r = AssMarkupLookAlikes();
  r.Set('[', "\u2045");   // ⁅
  r.Set(']', "\u2046");   // ⁆
  r.Set('<', "\u2039");   // ‹
  r.Set('>', "\u203A");   // ›
  return r;
}();

// mm:ss.xx, the minutes with as many digits as they need.
void AppendStamp(std::int64_t milliseconds, TextBuffer& out) {
  const auto centiseconds = static_cast<std::uint64_t>(Centiseconds(milliseconds));
  const std::uint64_t minutes = centiseconds / 6000;
  if (minutes < 100) {
    AppendTwoDigits(minutes, out);
  } else {
    AppendNumber(minutes, 2, out);
  }
  out += ':';
  AppendTwoDigits(centiseconds / 100 % 60, out);
  out += '.';
  AppendTwoDigits(centiseconds % 100, out);
}

void AppendTag(std::string_view name, std::string_view text, TextBuffer& out) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return;
  const auto last = text.find_last_not_of(' ');
  out += '[';
  out += name;
  out += ':';
  AppendReplaced(text.substr(first, last - first + 1), kLrcText, out);
  out += "]\n";
}

// Each syllable behind its own stamp, the line's end after the last; blanks
// before a syllable stay in front of its stamp, so the stamp stands at the
// word it times.
void AppendSyllables(const TimedWords& words, TextBuffer& out) {
  for (const TimedSyllable& syllable : words.syllables) {
    const std::size_t blanks = LeadingBlanks(syllable.text);
    out.append(syllable.text, 0, blanks);
    if (blanks == syllable.text.size()) continue;
    out += '<';
    AppendStamp(syllable.start, out);
    out += '>';
    AppendReplaced(syllable.text.substr(blanks), kLrcText, out);
  }
  if (words.blank) return;
  out += '<';
  AppendStamp(words.end, out);
  out += '>';
}

}  // namespace

void RenderLrc(const timed::TimedLyric& lyric, const RenderOptions& options, Output& output) {
  const Clock clock(options.offsetMilliseconds);
  TextBuffer& out = output.Text();
  AppendTag("ti", TitleOf(lyric), out);
  AppendTag("ar", ArtistOf(lyric), out);
  if (const std::uint32_t length = LengthOf(lyric); length > 0) {
    out += "[length:";
    AppendStamp(clock.Milliseconds(length), out);
    out += "]\n";
  }
  TimedWords words;
  for (std::size_t i = 0; i < lyric.lines.size(); ++i) {
    const timed::TimedLine line = lyric.lines[i];
    out += '[';
    AppendStamp(clock.Milliseconds(line.centiseconds), out);
    out += ']';
    if (options.words && WordsOf(lyric.lines, i, clock, words)) {
      AppendSyllables(words, out);
    } else {
      AppendReplaced(TextOf(line), kLrcText, out);
    }
    out += '\n';
    if (!output.LineDone()) return;
  }
}

}  // namespace verslab::formats::detail
