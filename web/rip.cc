// The page's host: the console tool's run on one file, with the file read
// and the lyric kept by the worker's JavaScript (Module.host), the console
// text collected for the page. The page's one extra, why a lyric came out
// empty, is found beside the run.
#include <emscripten/emscripten.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/lyric_scanner.h"
#include "frontend/run.h"
#include "platform/error_numbers.h"
#include "platform/host.h"

// 0 when the file can be read.
EM_JS(int, HostOpen, (), { return Module.host.open(); });
// The bytes read into `into`, or -1 when the read failed.
EM_JS(int, HostRead, (unsigned char* into, int count), { return Module.host.read(into, count); });
EM_JS(void, HostWrite, (const unsigned char* data, int size), {
  Module.host.write(HEAPU8.subarray(data, data + size));
});

namespace verslab {
namespace {

// Why a lyric that ran to its end came out empty; the page says it in words.
enum class EmptyLyric : int { kNotEmpty = 0, kNoMarks = 1, kLyricEventsOnly = 2, kNoWords = 3 };

class PageInput final : public InputFile {
 public:
  explicit PageInput(std::uint64_t size) : size_(size) {}

  ReadOutcome ReadUpTo(std::uint8_t* into, std::size_t count) override {
    const int got = HostRead(into, static_cast<int>(count));
    // The browser names no cause that the console tool's numbers know.
    if (got < 0) return {0, errors::kReadFault};
    NoteLyricEvents(into, static_cast<std::size_t>(got));
    return {static_cast<std::size_t>(got), errors::kNone};
  }
  // The File's size stands for the directory entry's.
  std::uint64_t RecordedSize() override { return size_; }
  ErrorNumber Close() override { return errors::kNone; }

  bool SawLyricEvent() const { return sawLyricEvent_; }

 private:
  // FF 05 opens a lyric event, which the scanner does not read; seeing one is
  // enough to explain an empty lyric, and a pair may span two blocks.
  void NoteLyricEvents(const std::uint8_t* data, std::size_t size) {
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

  std::uint64_t size_;
  bool sawLyricEvent_ = false;
  bool lastWasFF_ = false;
};

// Hands every block on to the worker, which always takes it.
class PageLyric final : public LyricFile {
 public:
  ErrorNumber Write(const std::uint8_t* data, std::size_t size) override {
    HostWrite(data, static_cast<int>(size));
    stored_ += size;
    return errors::kNone;
  }
  ErrorNumber Close() override { return errors::kNone; }
  std::size_t Stored() const { return stored_; }

 private:
  std::size_t stored_ = 0;
};

class PageHost final : public Host {
 public:
  PageHost(std::string name, std::uint64_t size) : name_(std::move(name)), input_(size) {}

  std::vector<std::string> Arguments() override { return {name_}; }
  InputFile* OpenInput(const std::string&) override { return HostOpen() == 0 ? &input_ : nullptr; }
  LyricFile* CreateLyric(const std::string& name) override {
    lyricName_ = name;
    lyricFile_ = true;
    return &lyric_;
  }
  // Names show as they are: the page's text is no terminal.
  ConsoleTraits Console() const override { return {false, true}; }
  AfterWrite WriteConsole(std::span<const std::string_view> pieces) override {
    for (const std::string_view piece : pieces) console_.append(piece);
    return AfterWrite::kGoOn;  // the page has no break key
  }
  // The usage screen never shows (a picked file always has a name), so no
  // colour is ever set; no keys are typed ahead.
  void SetForeground(std::uint8_t) override {}
  void RestoreColour() override {}
  void DropTypedAhead() override {}
  void WriteReport(std::string_view line) override { report_ = line; }
  void EndProcess(int status) override { status_ = status; }
  void Scanned(std::uint16_t lyricTrack) override { lyricTrack_ = lyricTrack; }

  int ExitStatus() const { return status_; }
  const std::string& ConsoleText() const { return console_; }
  const std::string& Report() const { return report_; }
  // Null when the console tool would leave no lyric file.
  const char* LyricName() const { return lyricFile_ ? lyricName_.c_str() : nullptr; }

  EmptyLyric WhyEmpty() const {
    // Nothing before the trailer block of a lyric that ran to its end.
    if (status_ != 0 || !lyricFile_ || lyric_.Stored() != TrailerBlockSize) return EmptyLyric::kNotEmpty;
    return lyricTrack_ > 0            ? EmptyLyric::kNoWords
           : input_.SawLyricEvent() ? EmptyLyric::kLyricEventsOnly
                                    : EmptyLyric::kNoMarks;
  }

 private:
  std::string name_;
  PageInput input_;
  PageLyric lyric_;
  std::string lyricName_;
  bool lyricFile_ = false;
  std::uint16_t lyricTrack_ = 0;
  std::string console_;
  std::string report_;
  int status_ = 0;
};

// The last run's, for the calls that read it.
std::unique_ptr<PageHost> lastRun;

}  // namespace
}  // namespace verslab

extern "C" {

// The run on the file `name` (UTF-8) of `size` bytes; returns the status.
EMSCRIPTEN_KEEPALIVE int VerslabRun(const char* name, double size) {
  using verslab::lastRun;
  lastRun = std::make_unique<verslab::PageHost>(name, static_cast<std::uint64_t>(size));
  verslab::Run(*lastRun);
  return lastRun->ExitStatus();
}

EMSCRIPTEN_KEEPALIVE const char* VerslabConsole() { return verslab::lastRun->ConsoleText().c_str(); }
EMSCRIPTEN_KEEPALIVE const char* VerslabReport() { return verslab::lastRun->Report().c_str(); }
// Null when the console tool would leave no lyric file.
EMSCRIPTEN_KEEPALIVE const char* VerslabLyricName() { return verslab::lastRun->LyricName(); }
EMSCRIPTEN_KEEPALIVE int VerslabEmptyLyric() { return static_cast<int>(verslab::lastRun->WhyEmpty()); }

}  // extern "C"
