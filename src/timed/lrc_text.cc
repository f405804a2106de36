// The .lrc text: `[mm:ss.xx]words` lines, LF-ended, UTF-8 without a byte
// order mark. LF because players on every system read it and the tags of
// the format come from Unix tools; a stamp alone is a paragraph break.
#include <algorithm>
#include <array>
#include <charconv>

#include "timed/text_encoding.h"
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

// `raw` as clean UTF-8: kept when it is UTF-8 already, else converted.
void AppendWords(std::string_view raw, bool isUtf8, Transcoder* transcoder, std::string& out) {
  if (isUtf8 || transcoder == nullptr) return AppendCleanUtf8(raw, out);
  std::string converted;
  transcoder->ToUtf8(raw, converted);
  AppendCleanUtf8(converted, out);  // a host's converter is trusted no further
}

void AppendTag(std::string_view name, std::string_view raw, Transcoder* transcoder, std::string& out) {
  std::string text;
  AppendWords(raw, IsValidUtf8(raw), transcoder, text);
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return;
  const auto last = text.find_last_not_of(' ');
  out += '[';
  out += name;
  out += ':';
  out.append(text, first, last - first + 1);
  out += "]\n";
}

// Each syllable behind its own stamp; blanks before a syllable stay in
// front of its stamp, so the stamp stands at the word it times.
void AppendSyllables(const TimedLine& line, Transcoder* transcoder, std::string& out) {
  const std::string_view joined = line.syllables.Joined();
  const bool isUtf8 = IsValidUtf8(joined);
  std::size_t at = 0;       // where the next syllable's characters start
  std::size_t nominal = 0;  // where its bytes start in the file
  for (const Syllable syllable : line.syllables) {
    std::string_view raw = syllable.bytes;
    nominal += raw.size();
    if (isUtf8) {
      // A character split between events goes with the one it starts in.
      std::size_t end = std::max(at, nominal);
      while (end < joined.size() && (static_cast<unsigned char>(joined[end]) & 0xC0) == 0x80) ++end;
      raw = joined.substr(at, end - at);
      at = end;
    }
    std::string text;
    AppendWords(raw, isUtf8, transcoder, text);
    const std::size_t blanks = std::min(text.find_first_not_of(' '), text.size());
    out.append(text, 0, blanks);
    if (blanks == text.size()) continue;
    out += '<';
    AppendStamp(syllable.centiseconds, out);
    out += '>';
    out.append(text, blanks, std::string::npos);
  }
}

}  // namespace

std::string SampleForDetection(const TimedLyric& lyric) {
  std::string sample = lyric.titleBytes;
  sample += '\n';
  sample += lyric.artistBytes;
  for (const TimedLine& line : lyric.lines) {
    sample += '\n';
    sample += line.syllables.Joined();
  }
  return sample;
}

std::string RenderLrc(const TimedLyric& lyric, Transcoder* transcoder, const LrcOptions& options) {
  std::string all;
  RenderLrc(lyric, transcoder, options, [&](std::string_view piece) {
    all += piece;
    return true;
  });
  return all;
}

void RenderLrc(const TimedLyric& lyric, Transcoder* transcoder, const LrcOptions& options,
               const std::function<bool(std::string_view)>& write) {
  // Large enough that a write costs nothing next to the rendering.
  constexpr std::size_t kPiece = 16 * 1024;
  std::string out;
  out.reserve(kPiece + 1024);
  AppendTag("ti", lyric.titleBytes, transcoder, out);
  AppendTag("ar", lyric.artistBytes, transcoder, out);
  for (const TimedLine& line : lyric.lines) {
    out += '[';
    AppendStamp(line.centiseconds, out);
    out += ']';
    if (options.words) {
      AppendSyllables(line, transcoder, out);
    } else {
      const std::string_view joined = line.syllables.Joined();
      AppendWords(joined, IsValidUtf8(joined), transcoder, out);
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
