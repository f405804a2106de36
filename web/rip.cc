// The page's one engine call per file: the console tool's run and the timed
// lyric from one read of the file, front to back, in the worker's slices;
// the answer goes back as one object of named fields (Module.host.result),
// every name and text in it made here, none left to the page to work out.
#include <emscripten/emscripten.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "encodings/detection.h"
#include "encodings/encodings.h"
#include "encodings/word_decoder.h"
#include "formats/format.h"
#include "frontend/run.h"
#include "names/display_name.h"
#include "names/lrc_name.h"
#include "page_host.h"
#include "timed/timed_lyric.h"

EM_JS(void, PutText, (const char* key, const char* text, int size), {
  Module.host.result[UTF8ToString(key)] = new TextDecoder().decode(HEAPU8.subarray(text, text + size));
});
EM_JS(void, PutNumber, (const char* key, double value), { Module.host.result[UTF8ToString(key)] = value; });
EM_JS(void, PutEncoding, (const char* name), { Module.host.result.encodings.push(UTF8ToString(name)); });
EM_JS(void, PutFlag, (const char* key, bool value), { Module.host.result[UTF8ToString(key)] = !!value; });
EM_JS(void, PutNull, (const char* key), { Module.host.result[UTF8ToString(key)] = null; });
// One file of the timed lyric, in result.timed by its format's name: its
// names, then its text in pieces, which the worker keeps outside the
// engine's memory.
EM_JS(void, PutTimed, (const char* format, const char* extension, const char* name, int nameSize,
                       const char* shownName, int shownSize), {
  const text = (at, size) => new TextDecoder().decode(HEAPU8.subarray(at, at + size));
  Module.host.timed(UTF8ToString(format), {
    extension: UTF8ToString(extension),
    name: text(name, nameSize),
    shownName: text(shownName, shownSize),
  });
});
EM_JS(void, PutTimedPiece, (const char* data, int size), { Module.host.timedPiece(HEAPU8.subarray(data, data + size)); });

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

// Every format of the timed lyric, none where the file has no words. Each
// text goes out as it is made: a lyric of many syllables gives a JSON text
// several times the size of its words, which the engine's memory would not
// hold beside them.
void PutTimedFiles(const timed::TimedLyric& lyric, std::string_view fileName) {
  if (lyric.lines.empty()) return;
  for (const formats::Format format : formats::kEveryFormat) {
    // A picked file's name is a name alone, never a path.
    const std::string name = names::MadeName(fileName, {}, formats::ExtensionOf(format));
    const std::string shown = Shown(name);
    PutTimed(std::string(formats::NameOf(format)).c_str(), std::string(formats::ExtensionOf(format)).c_str(),
             name.data(), static_cast<int>(name.size()), shown.data(), static_cast<int>(shown.size()));
    formats::Render(format, lyric, {}, [](std::string_view piece) {
      PutTimedPiece(piece.data(), static_cast<int>(piece.size()));
      return true;
    });
  }
}

// The head of the lyric as text to show; the download keeps the bytes as
// they are. UTF-8 where it is valid UTF-8 (a head cut short may end inside
// a character, which is left out), else in `encoding`.
std::string ShownLyric(std::string_view head, bool whole, encodings::Encoding encoding) {
  if (encodings::IsValidUtf8(head)) return std::string(head);
  if (!whole) {
    for (std::size_t back = 1; back <= 3 && back <= head.size(); ++back) {
      const auto lead = static_cast<unsigned char>(head[head.size() - back]);
      if (lead < 0xC0) continue;
      const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
      const std::string_view kept = head.substr(0, head.size() - back);
      if (length > back && encodings::IsValidUtf8(kept)) return std::string(kept);
      break;
    }
  }
  std::string shown;
  encodings::DecodeAppend(encoding, head, shown);
  return shown;
}

// A picked file's name without its extension, for a title and an artist
// that the file's tags do not give.
std::string_view Stem(std::string_view name) { return name.substr(0, name.rfind('.')); }

// `named`: the encoding the words are read in, or none to detect it.
void Rip(std::string name, std::uint64_t size, std::optional<encodings::Encoding> named) {
  TimedTap timed;
  PageHost host(name, size, timed);
  const RunFacts facts = Run(host);
  // The timed lyric reads on where the run stopped short of what it needs.
  if (host.Readable() && timed.WantsMore()) {
    const auto block = std::make_unique<std::uint8_t[]>(BufferSize);
    while (timed.WantsMore()) {
      const ReadOutcome read = ReadFromHost(block.get(), BufferSize);
      if (read.bytes == 0) break;
      timed.Take({block.get(), read.bytes});
    }
  }
  // The words in the encoding named, else in the one detected, as every
  // host decides it.
  encodings::EngineWordDecoder words = named ? encodings::EngineWordDecoder(*named) : encodings::EngineWordDecoder();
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
  Put("emptyLyric", NameOf(host.WhyEmpty(facts.lyricTrack)));
  const PageLyric& lyricFile = host.Lyric();
  PutNumber("lines", static_cast<double>(lyricFile.Lines()));
  // The lyric's text in the encoding named or the timed words' own, or,
  // where they gave none but UTF-8, in the one its own bytes show.
  const std::string_view head = lyricFile.Head();
  encodings::Encoding decided = encodings::Encoding::kUtf8;
  if (named) {
    decided = *named;
  } else if (!encodings::EncodingNamed(words.Name(), decided) || decided == encodings::Encoding::kUtf8) {
    decided = encodings::Detect(head).encoding;
  }
  Put("shownLyric", ShownLyric(head, lyricFile.Stored() == head.size(), decided));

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
// Module.host, its words in the encoding `encoding` names (`encodingSize`
// bytes; none: detected); its answer in Module.host.result. False, with no
// answer, where `encoding` names none.
EMSCRIPTEN_KEEPALIVE bool VerslabRip(const char* name, int nameSize, double size, const char* encoding,
                                     int encodingSize) {
  std::optional<verslab::encodings::Encoding> named;
  if (encodingSize > 0) {
    verslab::encodings::Encoding found{};
    if (!verslab::encodings::EncodingNamed({encoding, static_cast<std::size_t>(encodingSize)}, found)) return false;
    named = found;
  }
  verslab::page::Rip(std::string(name, static_cast<std::size_t>(nameSize)), static_cast<std::uint64_t>(size), named);
  return true;
}

// The names of the encodings that words can be read in, in
// Module.host.result.encodings.
EMSCRIPTEN_KEEPALIVE void VerslabEncodings() {
  for (const verslab::encodings::EncodingInfo& info : verslab::encodings::AllEncodings()) {
    PutEncoding(std::string(info.name).c_str());
  }
}

}  // extern "C"
