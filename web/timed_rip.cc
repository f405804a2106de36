// The page's timed lyric, beside the run of rip.cc: the timed-lyric engine
// fed each block of the file as the worker hands it over, and its .lrc text.
#include <emscripten/emscripten.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <memory>
#include <span>
#include <string>

#include "encodings/word_decoder.h"
#include "formats/format.h"
#include "timed/timed_lyric.h"

namespace {

std::optional<verslab::timed::TimedLyricReader> reader;
std::string lrc;
verslab::timed::WordSource source = verslab::timed::WordSource::kNone;

}  // namespace

extern "C" {

// A new file: what the last one left is dropped.
EMSCRIPTEN_KEEPALIVE void VerslabTimedStart() {
  reader.emplace();
  lrc.clear();
  source = verslab::timed::WordSource::kNone;
}

// The file's next `size` bytes, front to back.
EMSCRIPTEN_KEEPALIVE void VerslabTimedFeed(const std::uint8_t* data, int size) {
  reader->Feed(std::span(data, static_cast<std::size_t>(size)));
}

// The .lrc text after the last block, UTF-8, empty when the file has no
// words; VerslabTimedSize gives its length.
EMSCRIPTEN_KEEPALIVE const char* VerslabTimedFinish() {
  verslab::encodings::EngineWordDecoder words;
  const verslab::timed::TimedLyric lyric = reader->Finish(words);
  reader.reset();
  source = lyric.source;
  if (!lyric.lines.empty()) lrc = verslab::formats::Render(verslab::formats::Format::kLrc, lyric, {});
  return lrc.c_str();
}

EMSCRIPTEN_KEEPALIVE int VerslabTimedSize() { return static_cast<int>(lrc.size()); }

// Where the words came from, as verslab::timed::WordSource numbers them.
EMSCRIPTEN_KEEPALIVE int VerslabTimedSource() { return static_cast<int>(source); }

}  // extern "C"
