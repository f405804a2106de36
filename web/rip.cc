// The page's one engine call per file: the console tool's run and the timed
// lyric from one read of the file, front to back, in the worker's slices;
// the answer goes back as one object of named fields (Module.host.result),
// every name and text in it made here, none left to the page to work out.
#include <emscripten/emscripten.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "formats/format.h"
#include "formats/transcoded_copy.h"
#include "frontend/console_text.h"
#include "frontend/run.h"
#include "lrc/naming.h"
#include "page_host.h"
#include "timed/text_encoding.h"
#include "timed/timed_lyric.h"

EM_JS(void, PutText, (const char* key, const char* text, int size), {
  Module.host.result[UTF8ToString(key)] = new TextDecoder().decode(HEAPU8.subarray(text, text + size));
});
EM_JS(void, PutNumber, (const char* key, double value), { Module.host.result[UTF8ToString(key)] = value; });
EM_JS(void, PutNull, (const char* key), { Module.host.result[UTF8ToString(key)] = null; });
// One file of the timed lyric, in result.timed by its format's name.
EM_JS(void, PutTimed, (const char* format, const char* extension, const char* name, int nameSize,
                       const char* shownName, int shownSize, const unsigned char* data, int size), {
  const text = (at, size) => new TextDecoder().decode(HEAPU8.subarray(at, at + size));
  Module.host.result.timed[UTF8ToString(format)] = {
    extension: UTF8ToString(extension),
    name: text(name, nameSize),
    shownName: text(shownName, shownSize),
    bytes: HEAPU8.slice(data, data + size),
  };
});

namespace verslab::page {
namespace {

void Put(const char* key, std::string_view text) { PutText(key, text.data(), static_cast<int>(text.size())); }
void Put(const char* key, const std::string* text) {
  if (text == nullptr) return PutNull(key);
  Put(key, *text);
}
void Put(const char* key, const char* name) {
  if (name == nullptr) return PutNull(key);
  Put(key, std::string_view(name));
}

const char* NameOf(EmptyLyric why) {
  switch (why) {
    case EmptyLyric::kNoMarks: return "no-marks";
    case EmptyLyric::kLyricEventsOnly: return "lyric-events";
    case EmptyLyric::kNoWords: return "no-words";
    case EmptyLyric::kNotEmpty: break;
  }
  return nullptr;
}

const char* NameOf(timed::WordSource source) {
  switch (source) {
    case timed::WordSource::kTextEvents: return "text-events";
    case timed::WordSource::kLyricEvents: return "lyric-events";
    case timed::WordSource::kSlashTexts: return "slash-texts";
    case timed::WordSource::kNone: break;
  }
  return nullptr;
}

// The timed lyric, fed every block that the run reads and then the rest.
class TimedTap final : public BlockTap {
 public:
  void Take(std::span<const std::uint8_t> block) override {
    if (!block.empty()) reader_.Feed(block);
  }
  timed::TimedLyric Finish() { return reader_.Finish(); }

 private:
  timed::TimedLyricReader reader_;
};

// The characters that turn text about (bidi embeddings, overrides and
// isolates, E2 80 AA..AE and E2 81 A6..A9) as their numbers, <202E> and the
// like, in text that holds names in their display form; until DisplayName
// itself shows them so.
std::string BidiAsNumbers(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string shown;
  shown.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    if (b(i) == 0xE2 && i + 2 < text.size() &&
        ((b(i + 1) == 0x80 && b(i + 2) >= 0xAA && b(i + 2) <= 0xAE) ||
         (b(i + 1) == 0x81 && b(i + 2) >= 0xA6 && b(i + 2) <= 0xA9))) {
      const unsigned point = 0x2000u | ((b(i + 1) & 0x3Fu) << 6) | (b(i + 2) & 0x3Fu);
      shown += '<';
      for (int shift = 12; shift >= 0; shift -= 4) shown += kHex[(point >> shift) & 0xF];
      shown += '>';
      i += 2;
    } else {
      shown += text[i];
    }
  }
  return shown;
}
std::string Shown(std::string_view name) { return BidiAsNumbers(DisplayName(name, true)); }

// What the page offers, in the order it offers them.
constexpr formats::Format kTimedFormats[] = {formats::Format::kLrc, formats::Format::kSrt, formats::Format::kVtt,
                                             formats::Format::kAss, formats::Format::kJson};

// Every format of the timed lyric, none where the file has no words. The
// page has no encoding detector: words that are not valid UTF-8 are read as
// Windows-1252.
void PutTimedFiles(const timed::TimedLyric& lyric, std::string_view fileName) {
  if (lyric.lines.empty()) return;
  const auto windows1252 = timed::BuiltInTranscoder("windows-1252");
  const timed::TimedLyric words = formats::TranscodedCopy(lyric, windows1252.get());
  for (const formats::Format format : kTimedFormats) {
    const std::string text = formats::Render(format, words, {});
    // A picked file's name is a name alone, never a path.
    const std::string name = lrc::MadeName(fileName, {}, formats::ExtensionOf(format));
    const std::string shown = Shown(name);
    PutTimed(std::string(formats::NameOf(format)).c_str(), std::string(formats::ExtensionOf(format)).c_str(),
             name.data(), static_cast<int>(name.size()), shown.data(), static_cast<int>(shown.size()),
             reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  }
}

// The head of the lyric as text to show; the download keeps the bytes as
// they are. UTF-8 where it is valid UTF-8 (a head cut short may end inside
// a character, which is left out), else Windows-1252.
std::string ShownLyric(std::string_view head, bool whole) {
  if (timed::IsValidUtf8(head)) return std::string(head);
  if (!whole) {
    for (std::size_t back = 1; back <= 3 && back <= head.size(); ++back) {
      const auto lead = static_cast<unsigned char>(head[head.size() - back]);
      if (lead < 0xC0) continue;
      const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
      const std::string_view kept = head.substr(0, head.size() - back);
      if (length > back && timed::IsValidUtf8(kept)) return std::string(kept);
      break;
    }
  }
  std::string shown;
  timed::BuiltInTranscoder("windows-1252")->ToUtf8(head, shown);
  return shown;
}

void Rip(std::string name, std::uint64_t size) {
  TimedTap timed;
  PageHost host(name, size, timed);
  Run(host);
  // The timed lyric reads on where the run stopped short of the end.
  if (host.Readable()) {
    const auto block = std::make_unique<std::uint8_t[]>(BufferSize);
    for (;;) {
      const ReadOutcome read = ReadFromHost(block.get(), BufferSize);
      if (read.bytes == 0) break;
      timed.Take({block.get(), read.bytes});
    }
  }
  const timed::TimedLyric lyric = timed.Finish();

  Put("shownName", Shown(name));
  PutNumber("status", host.ExitStatus());
  Put("console", BidiAsNumbers(host.ConsoleText()));
  Put("report", host.Report());
  Put("lyricName", host.LyricName());
  if (host.LyricName() == nullptr) {
    PutNull("shownLyricName");
  } else {
    Put("shownLyricName", Shown(*host.LyricName()));
  }
  Put("emptyLyric", NameOf(host.WhyEmpty()));
  const PageLyric& lyricFile = host.Lyric();
  PutNumber("lines", static_cast<double>(lyricFile.Lines()));
  Put("shownLyric", ShownLyric(lyricFile.Head(), lyricFile.Stored() == lyricFile.Head().size()));

  PutTimedFiles(lyric, name);
  Put("timedSource", NameOf(lyric.source));
}

}  // namespace
}  // namespace verslab::page

extern "C" {

// The file `name` (`nameSize` bytes of UTF-8) of `size` bytes, read through
// Module.host; its answer in Module.host.result.
EMSCRIPTEN_KEEPALIVE void VerslabRip(const char* name, int nameSize, double size) {
  verslab::page::Rip(std::string(name, static_cast<std::size_t>(nameSize)), static_cast<std::uint64_t>(size));
}

}  // extern "C"
