// JSON for programs: the tags, the song's length and the lines of words,
// each with its syllables, times in milliseconds; one line of the lyric to
// a line of the text, so that it reads and diffs as the lyric does.
#include "formats/lyric_fields.h"
#include "formats/output.h"
#include "formats/renderers.h"

namespace verslab::formats::detail {

namespace {

constexpr Replacements kJsonText = [] {
  Replacements r{};
  constexpr std::string_view kControls[] = {
      "\\u0000", "\\u0001", "\\u0002", "\\u0003", "\\u0004", "\\u0005", "\\u0006", "\\u0007",
      "\\b",     "\\t",     "\\n",     "\\u000b", "\\f",     "\\r",     "\\u000e", "\\u000f",
      "\\u0010", "\\u0011", "\\u0012", "\\u0013", "\\u0014", "\\u0015", "\\u0016", "\\u0017",
      "\\u0018", "\\u0019", "\\u001a", "\\u001b", "\\u001c", "\\u001d", "\\u001e", "\\u001f"};
  for (std::size_t c = 0; c < 32; ++c) r.Set(static_cast<char>(c), kControls[c]);
  r.Set('"', "\\\"");
  r.Set('\\', "\\\\");
  return r;
}();

void AppendString(std::string_view text, TextBuffer& out) {
  out += '"';
  AppendReplaced(text, kJsonText, out);
  out += '"';
}

void AppendTag(std::string_view name, std::string_view text, TextBuffer& out) {
  out += '"';
  out += name;
  out += "\":";
  if (text.empty()) {
    out += "null";
  } else {
    AppendString(text, out);
  }
  out += ',';
}

void AppendTimes(std::int64_t start, std::int64_t end, TextBuffer& out) {
  char record[64];
  char* at = Put("{\"start\":", record);
  at = PutNumber(static_cast<std::uint64_t>(start), 1, at);
  at = Put(",\"end\":", at);
  at = PutNumber(static_cast<std::uint64_t>(end), 1, at);
  out.append(record, static_cast<std::size_t>(at - record));
}

}  // namespace

void RenderJson(const timed::TimedLyric& lyric, const RenderOptions& options, Output& output) {
  const Clock clock(options.offsetMilliseconds);
  TextBuffer& out = output.Text();
  out += '{';
  AppendTag("title", TitleOf(lyric), out);
  AppendTag("artist", ArtistOf(lyric), out);
  out += "\"length\":";
  AppendNumber(static_cast<std::uint64_t>(clock.Milliseconds(LengthOf(lyric))), 1, out);
  out += ",\"lines\":[";
  TimedWords words;
  // The last line written takes no comma after it; a piece ends with a line.
  std::size_t last = lyric.lines.size();
  while (last > 0 && (!WordsOf(lyric.lines, last - 1, clock, words) || words.blank)) --last;
  out += '\n';
  for (std::size_t i = 0; i < last; ++i) {
    if (!WordsOf(lyric.lines, i, clock, words) || words.blank) continue;
    AppendTimes(words.start, words.end, out);
    out += ",\"text\":\"";
    AppendReplaced(words.text, kJsonText, out);
    out += "\",\"syllables\":[";
    for (std::size_t s = 0; s < words.syllables.size(); ++s) {
      if (s > 0) out += ',';
      AppendTimes(words.syllables[s].start, words.syllables[s].end, out);
      out += ",\"text\":";
      AppendString(words.syllables[s].text, out);
      out += '}';
    }
    out += i + 1 < last ? "]},\n" : "]}\n";
    if (!output.LineDone()) return;
  }
  out += "]}\n";
}

}  // namespace verslab::formats::detail
