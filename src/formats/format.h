// The timed lyric written out for the programs that read it: LRC for lyric
// players, SRT and WebVTT for video players and browsers, ASS for karaoke
// videos, JSON for programs. Pure: the text is handed out in pieces, never
// held whole beside the words.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "timed/timed_lyric.h"

namespace verslab::formats {

enum class Format { kLrc, kSrt, kVtt, kAss, kJson };
inline constexpr std::array<Format, 5> kEveryFormat = {Format::kLrc, Format::kSrt, Format::kVtt, Format::kAss,
                                                       Format::kJson};

// "lrc", "srt", "vtt", "ass", "json" (any case); none for another name.
std::optional<Format> FormatNamed(std::string_view name);
// The name FormatNamed takes, and the extension it gives a file (".srt").
std::string_view NameOf(Format format);
std::string_view ExtensionOf(Format format);
// The format a file's name asks for by its extension, any case; none where
// the extension names no format.
std::optional<Format> FormatOfFileName(std::string_view fileName);

struct RenderOptions {
  bool words = false;                   // LRC: a stamp before each syllable and at each line's end
  std::int64_t offsetMilliseconds = 0;  // added to every time written; a time before 0 is 0
};

// `write` receives the text in pieces of whole lines, up to about 64 KiB
// each, and returns false to stop.
using Writer = std::function<bool(std::string_view)>;
void Render(Format format, const timed::TimedLyric& lyric, const RenderOptions& options, const Writer& write);

// The whole text at once, for tests and for the page.
std::string Render(Format format, const timed::TimedLyric& lyric, const RenderOptions& options);

}  // namespace verslab::formats
