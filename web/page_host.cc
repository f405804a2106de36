#include "page_host.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstring>

#include "rules/texts.h"

// 0 when the file can be read.
EM_JS(int, HostOpen, (), { return Module.host.open(); });
// The bytes read into `into`, or -1 when the read failed.
EM_JS(int, HostRead, (unsigned char* into, int count), { return Module.host.read(into, count); });
EM_JS(void, HostWrite, (const unsigned char* data, int size), {
  Module.host.write(HEAPU8.subarray(data, data + size));
});

namespace verslab::page {

ReadOutcome ReadFromHost(std::uint8_t* into, std::size_t count) {
  const int got = HostRead(into, static_cast<int>(count));
  // The browser names no cause that the console tool's numbers know.
  if (got < 0) return {0, errors::kReadFault};
  return {static_cast<std::size_t>(got), errors::kNone};
}

ReadOutcome PageInput::ReadUpTo(std::uint8_t* into, std::size_t count) {
  const ReadOutcome read = ReadFromHost(into, count);
  NoteLyricEvents(into, read.bytes);
  tap_.Take({into, read.bytes});
  return read;
}

// FF 05 opens a lyric event, which the scanner does not read; seeing one is
// enough to explain an empty lyric, and a pair may span two blocks.
void PageInput::NoteLyricEvents(const std::uint8_t* data, std::size_t size) {
  if (sawLyricEvent_ || size == 0) return;
  if (lastWasFF_ && data[0] == 0x05) sawLyricEvent_ = true;
  for (const std::uint8_t* p = data; !sawLyricEvent_;) {
    p = static_cast<const std::uint8_t*>(std::memchr(p, 0xFF, static_cast<std::size_t>(data + size - p)));
    if (p == nullptr || p + 1 == data + size) break;
    if (p[1] == 0x05) sawLyricEvent_ = true;
    ++p;
  }
  lastWasFF_ = data[size - 1] == 0xFF;
}

ErrorNumber PageLyric::Write(const std::uint8_t* data, std::size_t size) {
  HostWrite(data, static_cast<int>(size));
  const auto* text = reinterpret_cast<const char*>(data);
  if (head_.size() < kHeadBytes) head_.append(text, std::min(size, kHeadBytes - head_.size()));
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == '\n' && (i > 0 ? data[i - 1] == '\r' : lastWasCR_)) ++lineEnds_;
  }
  if (size > 0) {
    endsWithLineEnd_ = data[size - 1] == '\n' && (size > 1 ? data[size - 2] == '\r' : lastWasCR_);
    lastWasCR_ = data[size - 1] == '\r';
  }
  stored_ += size;
  return errors::kNone;
}

bool PageHost::Readable() {
  if (!openTried_) opened_ = HostOpen() == 0;
  openTried_ = true;
  return opened_;
}

InputFile* PageHost::OpenInput(const std::string&) { return Readable() ? &input_ : nullptr; }

LyricFile* PageHost::CreateLyric(const std::string& name) {
  lyricName_ = name;
  lyricFile_ = true;
  return &lyric_;
}

AfterWrite PageHost::WriteConsole(std::span<const std::string_view> pieces) {
  for (const std::string_view piece : pieces) console_.append(piece);
  return AfterWrite::kGoOn;  // the page has no break key
}

EmptyLyric PageHost::WhyEmpty(std::uint16_t lyricTrack) const {
  // Nothing before the trailer block of a lyric that ran to its end.
  if (status_ != 0 || !lyricFile_ || lyric_.Stored() != TrailerBlockSize) return EmptyLyric::kNotEmpty;
  return lyricTrack > 0             ? EmptyLyric::kNoWords
         : input_.SawLyricEvent() ? EmptyLyric::kLyricEventsOnly
                                  : EmptyLyric::kNoMarks;
}

}  // namespace verslab::page
