// One run of the tool on a file, for the page's worker: the console tool's
// steps, texts and statuses, with the file read and the lyric kept by the
// worker's JavaScript (Module.host).
#include <emscripten/emscripten.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/block_reader.h"
#include "engine/lyric_scanner.h"
#include "engine/lyric_writer.h"
#include "engine/status.h"
#include "frontend/messages.h"
#include "frontend/naming.h"
#include "platform/console.h"
#include "platform/error_numbers.h"
#include "platform/failure_report.h"
#include "platform/run_end.h"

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

class PageInput final : public InputSource {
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
  std::uint64_t SizeOf(std::string_view) override { return size_; }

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
class PageSink final : public TextSink {
 public:
  ErrorNumber Write(const std::uint8_t* data, std::size_t size) override {
    HostWrite(data, static_cast<int>(size));
    stored_ += size;
    return errors::kNone;
  }
  std::size_t Stored() const { return stored_; }

 private:
  std::size_t stored_ = 0;
};

struct PageRun {
  int status = 0;
  std::string console;
  std::string report;
  std::string lyricName;
  bool lyricFile = false;  // whether the console tool would leave one
  EmptyLyric emptyLyric = EmptyLyric::kNotEmpty;
};

PageRun lastRun;

void Extract(const std::string& name, std::uint64_t size, PageRun& run) {
  PageInput input(size);
  PageSink sink;
  BlockReader reader(input);
  LyricWriter writer(sink);
  LyricScanner scanner(reader, writer);
  if (Status s = ExtractLyric(reader, scanner, name); !s.ok()) {
    // The lyric keeps the blocks that reached the sink, as the file on disk.
    run.status = RunEnd::Failed(s).status;
    run.report = FailureReportLine(s).text();
    return;
  }
  // Nothing before the trailer block: the lyric is empty.
  const std::size_t lyricBytes = sink.Stored() + (LyricWriter::kBlockSize - writer.Room()) - TrailerBlockSize;
  if (lyricBytes == 0) {
    run.emptyLyric = scanner.LyricTrack() > 0 ? EmptyLyric::kNoWords
                     : input.SawLyricEvent()  ? EmptyLyric::kLyricEventsOnly
                                              : EmptyLyric::kNoMarks;
  }
  // The last, incomplete block goes out as the console tool's close does.
  writer.Flush();
  run.console.append(run.lyricName).append(messages::kWasCreated).append(console::LineEnd);
}

}  // namespace
}  // namespace verslab

extern "C" {

// The run on the file `name` (UTF-8) of `size` bytes; returns the status.
EMSCRIPTEN_KEEPALIVE int VerslabRun(const char* name, double size) {
  using namespace verslab;
  lastRun = {};
  const std::string inputName(name);
  lastRun.console.append(console::LineEnd).append(messages::kPleaseWait).append(console::LineEnd);
  if (!PassesExtensionTest(inputName)) {
    lastRun.console.append(console::LineEnd).append(messages::kUseKarExtension);
    lastRun.console.append(console::LineEnd).append(console::LineEnd);
    return 0;
  }
  if (HostOpen() != 0) {
    lastRun.console.append(messages::kCantOpen).append(inputName).append(messages::kForRead).append(console::LineEnd);
    return 0;
  }
  lastRun.lyricName = OutputName(inputName);
  lastRun.lyricFile = true;
  Extract(inputName, static_cast<std::uint64_t>(size), lastRun);
  return lastRun.status;
}

EMSCRIPTEN_KEEPALIVE const char* VerslabConsole() { return verslab::lastRun.console.c_str(); }
EMSCRIPTEN_KEEPALIVE const char* VerslabReport() { return verslab::lastRun.report.c_str(); }
// Null when the console tool would leave no lyric file.
EMSCRIPTEN_KEEPALIVE const char* VerslabLyricName() {
  return verslab::lastRun.lyricFile ? verslab::lastRun.lyricName.c_str() : nullptr;
}
EMSCRIPTEN_KEEPALIVE int VerslabEmptyLyric() { return static_cast<int>(verslab::lastRun.emptyLyric); }

}  // extern "C"
