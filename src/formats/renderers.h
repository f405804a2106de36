// One renderer per format, over the pieces they share.
#pragma once

#include "formats/format.h"
#include "formats/output.h"
#include "timed/timed_lyric.h"

namespace verslab::formats::detail {

void RenderLrc(const timed::TimedLyric& lyric, const RenderOptions& options, Output& output);
void RenderSrt(const timed::TimedLyric& lyric, const RenderOptions& options, Output& output);
void RenderVtt(const timed::TimedLyric& lyric, const RenderOptions& options, Output& output);
void RenderAss(const timed::TimedLyric& lyric, const RenderOptions& options, Output& output);
void RenderJson(const timed::TimedLyric& lyric, const RenderOptions& options, Output& output);

// HH:MM:SS then `separator` and the milliseconds, the hours with as many
// digits as they need: SRT's and WebVTT's times.
void AppendClockTime(std::int64_t milliseconds, char separator, TextBuffer& out);

}  // namespace verslab::formats::detail
