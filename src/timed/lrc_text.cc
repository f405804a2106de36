// The .lrc text: `[mm:ss.xx]words` lines, LF-ended, UTF-8 without a byte
// order mark. LF because players on every system read it and the tags of
// the format come from Unix tools; a stamp alone is a paragraph break.
#include <algorithm>
#include <array>
#include <charconv>

#include "timed/timed_lyric.h"

namespace verslab::timed {

namespace {

void AppendTwoDigits(std::uint32_t n, std::string& out) {
  out.push_back(static_cast<char>('0' + n / 10));
  out.push_back(static_cast<char>('0' + n % 10));
}

// mm:ss.xx, the minutes with as many digits as they need.
void AppendStamp(std::uint32_t centiseconds, std::string& out) {
  const std::uint32_t minutes = centiseconds / 6000;
  if (minutes < 100) {
    AppendTwoDigits(minutes, out);
  } else {
    std::array<char, 16> digits{};
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), minutes).ptr;
    out.append(digits.data(), end);
  }
  out.push_back(':');
  AppendTwoDigits(centiseconds / 100 % 60, out);
  out.push_back('.');
  AppendTwoDigits(centiseconds % 100, out);
}

void AppendTag(std::string_view name, std::string_view text, std::string& out) {
  if (text.empty()) return;
  out += '[';
  out += name;
  out += ':';
  out += text;
  out += "]\n";
}

// Each syllable behind its own stamp, and the line's end behind the last;
// blanks before a syllable stay in front of its stamp, so the stamp stands
// at the word it times.
void AppendSyllables(const TimedLine& line, std::string& out) {
  for (const Syllable syllable : line.syllables) {
    const std::string_view text = syllable.text;
    const std::size_t blanks = std::min(text.find_first_not_of(' '), text.size());
    out.append(text, 0, blanks);
    if (blanks == text.size()) continue;
    out += '<';
    AppendStamp(syllable.centiseconds, out);
    out += '>';
    out.append(text, blanks, std::string::npos);
  }
  if (line.syllables.empty()) return;
  out += '<';
  AppendStamp(line.endCentiseconds, out);
  out += '>';
}

}  // namespace

std::string RenderLrc(const TimedLyric& lyric, const LrcOptions& options) {
  std::string all;
  RenderLrc(lyric, options, [&](std::string_view piece) {
    all += piece;
    return true;
  });
  return all;
}

void RenderLrc(const TimedLyric& lyric, const LrcOptions& options,
               const std::function<bool(std::string_view)>& write) {
  // Large enough that a write costs nothing next to the rendering.
  constexpr std::size_t kPiece = 16 * 1024;
  std::string out;
  out.reserve(kPiece + 1024);
  AppendTag("ti", lyric.title, out);
  AppendTag("ar", lyric.artist, out);
  for (const TimedLine& line : lyric.lines) {
    out += '[';
    AppendStamp(line.centiseconds, out);
    out += ']';
    if (options.words) {
      AppendSyllables(line, out);
    } else {
      out += line.syllables.Joined();
    }
    out += '\n';
    if (out.size() >= kPiece) {
      if (!write(out)) return;
      out.clear();
    }
  }
  if (!out.empty()) write(out);
}

}  // namespace verslab::timed
