// ASS for karaoke videos: each line of words a Dialogue whose syllables
// fill from the unsung colour to the sung one as they are sung (`\kf`),
// shown a short lead-in before its first syllable, on two rows in turn so
// that the next line is there before the one being sung ends.
#include <algorithm>
#include <array>

#include "formats/lyric_fields.h"
#include "formats/output.h"
#include "formats/renderers.h"

namespace verslab::formats::detail {

namespace {

// A 720p frame; libass scales it to any other. Arial where it is installed,
// its metric twin elsewhere (fontconfig's aliases); sung amber over unsung
// white, a black outline that holds on any picture. The rows meet at 570
// px and grow away from each other when a long line wraps: the upper up
// from its foot, the lower down from its top; libass moves a line that
// collides with one shown before it up on a bottom-aligned row, which put
// the next line above the one being sung. Encoding -1: each line's
// direction from its first strong letter, so that Hebrew or Arabic reads
// and fills right to left and Latin as before.
constexpr std::string_view kHeader =
    "[V4+ Styles]\n"
    "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, "
    "Bold, Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, "
    "Alignment, MarginL, MarginR, MarginV, Encoding\n"
    "Style: Upper,Arial,56,&H0000B4FF,&H00FFFFFF,&H00000000,&H80000000,-1,0,0,0,100,100,0,0,1,3,2,2,60,60,150,-1\n"
    "Style: Lower,Arial,56,&H0000B4FF,&H00FFFFFF,&H00000000,&H80000000,-1,0,0,0,100,100,0,0,1,3,2,8,60,60,580,-1\n"
    "\n"
    "[Events]\n"
    "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n";
constexpr std::array<std::string_view, 2> kRows = {"Upper", "Lower"};

// How long before its first syllable a line is shown, at most: it comes as
// soon as its row is free, so that the next line is there while one is sung,
// but no longer before than a singer needs to read it after a break.
constexpr std::int64_t kLeadInCentiseconds = 500;

// A brace would open or close an override block. libass shows `\{` as a
// brace but other readers open a block there all the same, and ASS has no
// escape for a backslash, one before N, n or h reading as a break or a hard
// space: they become characters that read alike.
constexpr Replacements kAssText = AssMarkupLookAlikes();

// H:MM:SS.cc
void AppendTime(std::int64_t centiseconds, TextBuffer& out) {
  const auto cs = static_cast<std::uint64_t>(centiseconds);
  AppendNumber(cs / 360000, 1, out);
  out += ':';
  AppendTwoDigits(cs / 6000 % 60, out);
  out += ':';
  AppendTwoDigits(cs / 100 % 60, out);
  out += '.';
  AppendTwoDigits(cs % 100, out);
}

// A syllable's fill, even of no time, so that its text follows a tag of
// its own.
void AppendFill(std::int64_t centiseconds, TextBuffer& out) {
  char tag[32];
  char* at = Put("{\\kf", tag);
  at = PutNumber(static_cast<std::uint64_t>(centiseconds), 1, at);
  *at++ = '}';
  out.append(tag, static_cast<std::size_t>(at - tag));
}
// Unsung time: the lead-in, a rest.
void AppendUnsung(std::int64_t centiseconds, TextBuffer& out) {
  if (centiseconds <= 0) return;
  char tag[32];
  char* at = Put("{\\k", tag);
  at = PutNumber(static_cast<std::uint64_t>(centiseconds), 1, at);
  *at++ = '}';
  out.append(tag, static_cast<std::size_t>(at - tag));
}

}  // namespace

void RenderAss(const timed::TimedLyric& lyric, const RenderOptions& options, Output& output) {
  const Clock clock(options.offsetMilliseconds);
  TextBuffer& out = output.Text();
  out += "[Script Info]\n; Karaoke subtitles written by verslab-lrc\n";
  if (const std::string_view title = TitleOf(lyric); !title.empty()) {
    // A header's value runs to the line's end; nothing in it is read.
    out += "Title: ";
    out += title;
    out += '\n';
  }
  out += "ScriptType: v4.00+\nWrapStyle: 0\nScaledBorderAndShadow: yes\nPlayResX: 1280\nPlayResY: 720\n\n";
  out += kHeader;

  TimedWords words;
  std::size_t row = 0;
  std::array<std::int64_t, 2> rowFreeAt = {0, 0};
  for (std::size_t i = 0; i < lyric.lines.size(); ++i) {
    if (!WordsOf(lyric.lines, i, clock, words)) {
      row = 0;  // a stanza starts on the upper row
      continue;
    }
    if (words.blank) continue;
    const std::int64_t start = Centiseconds(words.start);
    const std::int64_t end = Centiseconds(words.end);
    const std::int64_t shown = std::clamp(start - kLeadInCentiseconds, std::min(rowFreeAt[row], start), start);
    out += "Dialogue: 0,";
    AppendTime(shown, out);
    out += ',';
    AppendTime(end, out);
    out += ',';
    out += kRows[row];
    out += ",,0,0,0,,";
    // The unsung lead-in, then each syllable's fill and the rest after it:
    // the durations add up to the time the line is shown.
    AppendUnsung(start - shown, out);
    for (std::size_t s = 0; s < words.syllables.size(); ++s) {
      const TimedSyllable& syllable = words.syllables[s];
      const std::int64_t from = Centiseconds(syllable.start);
      const std::int64_t next = s + 1 < words.syllables.size() ? Centiseconds(words.syllables[s + 1].start) : end;
      const std::int64_t to = std::min(Centiseconds(syllable.end), next);
      const std::size_t blanks = LeadingBlanks(syllable.text);
      out.append(syllable.text, 0, blanks);
      AppendFill(to - from, out);
      AppendReplaced(syllable.text.substr(blanks), kAssText, out);
      AppendUnsung(next - to, out);
    }
    out += '\n';
    rowFreeAt[row] = end;
    row = 1 - row;
    if (!output.LineDone()) return;
  }
}

}  // namespace verslab::formats::detail
