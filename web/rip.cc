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
#include "frontend/run.h"
#include "names/display_name.h"
#include "names/lrc_name.h"
#include "page_host.h"
#include "timed/text_encoding.h"
#include "timed/timed_lyric.h"
#include "timed/word_decoder.h"

EM_JS(void, PutText, (const char* key, const char* text, int size), {
  Module.host.result[UTF8ToString(key)] = new TextDecoder().decode(HEAPU8.subarray(text, text + size));
});
EM_JS(void, PutNumber, (const char* key, double value), { Module.host.result[UTF8ToString(key)] = value; });
EM_JS(void, PutFlag, (const char* key, bool value), { Module.host.result[UTF8ToString(key)] = !!value; });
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

// The timed lyric, fed every block that the run reads and then the rest,
// until no further byte can change it.
class TimedTap final : public BlockTap {
 public:
  void Take(std::span<const std::uint8_t> block) override {
    if (!block.empty() && reader_.WantsMore()) reader_.Feed(block);
  }
  bool WantsMore() const { return reader_.WantsMore(); }
  timed::TimedLyric Finish(timed::WordDecoder& decoder, std::string_view fileStem) {
    return reader_.Finish(decoder, fileStem);
  }

 private:
  timed::TimedLyricReader reader_;
};

std::string Shown(std::string_view name) { return names::DisplayName(name, true); }

// What the page offers, in the order it offers them.
constexpr formats::Format kTimedFormats[] = {formats::Format::kLrc, formats::Format::kSrt, formats::Format::kVtt,
                                             formats::Format::kAss, formats::Format::kJson};

// Every format of the timed lyric, none where the file has no words.
void PutTimedFiles(const timed::TimedLyric& lyric, std::string_view fileName) {
  if (lyric.lines.empty()) return;
  for (const formats::Format format : kTimedFormats) {
    const std::string text = formats::Render(format, lyric, {});
    // A picked file's name is a name alone, never a path.
    const std::string name = names::MadeName(fileName, {}, formats::ExtensionOf(format));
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

// A picked file's name without its extension, for a title and an artist
// that the file's tags do not give.
std::string_view Stem(std::string_view name) { return name.substr(0, name.rfind('.')); }

void Rip(std::string name, std::uint64_t size) {
  TimedTap timed;
  PageHost host(name, size, timed);
  Run(host);
  // The timed lyric reads on where the run stopped short of what it needs.
  if (host.Readable() && timed.WantsMore()) {
    const auto block = std::make_unique<std::uint8_t[]>(BufferSize);
    while (timed.WantsMore()) {
      const ReadOutcome read = ReadFromHost(block.get(), BufferSize);
      if (read.bytes == 0) break;
      timed.Take({block.get(), read.bytes});
    }
  }
  // The page has no encoding detector: words that are not valid UTF-8 are
  // read as Windows-1252.
  timed::TranscodingWordDecoder words([](std::string_view) -> timed::TranscodingWordDecoder::Choice {
    return {timed::BuiltInTranscoder("windows-1252"), "windows-1252", false};
  });
  const timed::TimedLyric lyric = timed.Finish(words, Stem(name));

  Put("shownName", Shown(name));
  PutNumber("status", host.ExitStatus());
  Put("console", host.ConsoleText());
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
  if (lyric.lines.empty()) {
    PutNull("encoding");
  } else {
    Put("encoding", lyric.encoding);
  }
  PutFlag("encodingDetected", lyric.encodingDetected);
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
