// libFuzzer target over the timed-lyric engine. The first input byte picks
// the block size the file is fed in; the rest is the file. Every input must
// give the same reading in blocks as whole, in steps linear in its size,
// with stamps that never go back along a track, and an .lrc text that is
// UTF-8 without control characters; the heap it takes while reading stays
// within a bound linear in the file's size.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "encodings/encodings.h"
#include "encodings/word_decoder.h"
#include "formats/format.h"
#include "timed/timed_lyric.h"

// The heap in use and its peak, counted by the program's own operator new:
// each block carries its size in front.
namespace heap {
std::size_t live = 0, peak = 0;
}

namespace {

constexpr std::size_t kHeader = alignof(std::max_align_t);

void* Take(std::size_t n) {
  auto* p = static_cast<unsigned char*>(std::malloc(n + kHeader));
  if (p == nullptr) throw std::bad_alloc();
  *reinterpret_cast<std::size_t*>(p) = n;
  heap::live += n;
  if (heap::live > heap::peak) heap::peak = heap::live;
  return p + kHeader;
}

void Give(void* q) {
  if (q == nullptr) return;
  auto* p = static_cast<unsigned char*>(q) - kHeader;
  heap::live -= *reinterpret_cast<std::size_t*>(p);
  std::free(p);
}

}  // namespace

void* operator new(std::size_t n) { return Take(n); }
void* operator new[](std::size_t n) { return Take(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return Take(n);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void operator delete(void* p) noexcept { Give(p); }
void operator delete[](void* p) noexcept { Give(p); }
void operator delete(void* p, std::size_t) noexcept { Give(p); }
void operator delete[](void* p, std::size_t) noexcept { Give(p); }

namespace {

using namespace verslab::timed;
using verslab::encodings::IsValidUtf8;

// What reading may take beyond what was in use before: the words, their
// records, the notes and tempo changes each a small record, all linear in
// the file; a few blocks of fixed size beside.
std::size_t HeapBound(std::size_t fileSize) { return 24 * fileSize + 256 * 1024; }

void Require(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "property broken: %s\n", what);
    std::abort();
  }
}

bool SameLines(const TimedLyric& a, const TimedLyric& b) {
  if (a.source != b.source || a.title != b.title || a.artist != b.artist || a.lengthCentiseconds != b.lengthCentiseconds ||
      a.whyNone != b.whyNone || a.lines.size() != b.lines.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.lines.size(); ++i) {
    const TimedLine& x = a.lines[i];
    const TimedLine& y = b.lines[i];
    if (x.centiseconds != y.centiseconds || x.endCentiseconds != y.endCentiseconds || x.track != y.track ||
        x.syllables.size() != y.syllables.size()) {
      return false;
    }
    for (std::size_t j = 0; j < x.syllables.size(); ++j) {
      if (x.syllables[j].centiseconds != y.syllables[j].centiseconds ||
          x.syllables[j].endCentiseconds != y.syllables[j].endCentiseconds || x.syllables[j].text != y.syllables[j].text) {
        return false;
      }
    }
  }
  return true;
}

// No C0 control but the line ends, no DEL, no C1 (C2 80 to C2 9F).
bool CleanLrc(const std::string& lrc) {
  if (!IsValidUtf8(lrc)) return false;
  if (!lrc.empty() && lrc.back() != '\n') return false;
  for (std::size_t i = 0; i < lrc.size(); ++i) {
    const auto b = static_cast<unsigned char>(lrc[i]);
    if ((b < 0x20 && b != '\n') || b == 0x7F) return false;
    if (b == 0xC2 && i + 1 < lrc.size() && static_cast<unsigned char>(lrc[i + 1]) <= 0x9F) return false;
  }
  return true;
}

// `text` at `at` is a stamp mm:ss.xx (minutes of two digits or more)
// closed by `close`; `at` is moved past it.
bool SkipStamp(std::string_view text, std::size_t& at, char close) {
  const auto digit = [&](std::size_t i) { return i < text.size() && text[i] >= '0' && text[i] <= '9'; };
  std::size_t i = at;
  while (digit(i)) ++i;
  if (i - at < 2 || i + 7 > text.size() || text[i] != ':' || !digit(i + 1) || !digit(i + 2) || text[i + 3] != '.' ||
      !digit(i + 4) || !digit(i + 5) || text[i + 6] != close) {
    return false;
  }
  at = i + 7;
  return true;
}

// Every bracket, brace or backslash of the .lrc is its own: a tag's, a
// line's stamp or a word's stamp; none comes from the words.
bool NoWordReadsAsSyntax(std::string_view lrc) {
  constexpr std::string_view kSyntax = "[]<>{}\\";
  for (std::size_t begin = 0; begin < lrc.size();) {
    const std::size_t end = lrc.find('\n', begin);
    if (end == std::string_view::npos) return false;  // a line without its end
    const std::string_view line = lrc.substr(begin, end - begin);
    begin = end + 1;
    std::size_t at = 1;
    if (line.starts_with("[ti:") || line.starts_with("[ar:") || line.starts_with("[length:")) {
      if (!line.ends_with(']') || line.substr(1, line.size() - 2).find_first_of(kSyntax) != std::string_view::npos) {
        return false;
      }
      continue;
    }
    if (!line.starts_with('[') || !SkipStamp(line, at, ']')) return false;
    while (at < line.size()) {
      if (line[at] == '<') {
        ++at;
        if (!SkipStamp(line, at, '>')) return false;
      } else if (kSyntax.find(line[at]) != std::string_view::npos) {
        return false;
      } else {
        ++at;
      }
    }
  }
  return true;
}

// No code point the words leave out (controls, bidi and other format
// characters) is in `text`, valid UTF-8.
bool NoneLeftOut(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t c = n == 1 ? lead : lead & (0xFF >> (n + 1));
    for (std::size_t k = 1; k < n && i + k < text.size(); ++k) c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    if (verslab::encodings::IsLeftOut(c)) return false;
    i += n;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t block = std::size_t{data[0]} + 1;
  const std::uint8_t* const file = data + 1;
  const std::size_t fileSize = size - 1;

  // The engine's own decoder, detection and all: any bytes in any encoding.
  verslab::encodings::EngineWordDecoder words;
  const std::size_t before = heap::live;
  heap::peak = before;
  TimedLyricReader whole;
  whole.Feed({file, fileSize});
  Require(whole.DecoderSteps() <= fileSize, "a decoder step consumes a byte or more");
  const TimedLyric lyric = whole.Finish(words);
  Require(heap::peak - before <= HeapBound(fileSize), "memory within the bound");

  TimedLyricReader inBlocks;
  for (std::size_t at = 0; at < fileSize; at += block) {
    inBlocks.Feed({file + at, std::min(block, fileSize - at)});
  }
  Require(SameLines(inBlocks.Finish(words), lyric), "blocks of any size give the same reading");

  Require((lyric.source == WordSource::kNone) == lyric.lines.empty(), "words exactly when a source gave them");
  Require((lyric.source == WordSource::kNone) == !lyric.whyNone.empty(), "a reason exactly when none did");
  std::uint32_t last = 0;
  for (const TimedLine& line : lyric.lines) {
    Require(line.track == lyric.lines[0].track, "the words of one track");
    Require(line.centiseconds >= last, "stamps never go back");
    Require(line.endCentiseconds >= line.centiseconds, "a line ends after it starts");
    if (line.syllables.empty()) {
      Require(line.endCentiseconds == line.centiseconds, "a clearing stamp lasts no time");
    } else {
      Require(line.syllables.front().centiseconds == line.centiseconds, "a line is stamped with its first syllable");
      Require(line.syllables.back().endCentiseconds == line.endCentiseconds, "a line ends with its last syllable");
      const std::string_view text = line.syllables.Joined();
      Require(!text.starts_with(' ') && !text.ends_with(' ') && !text.empty(), "lines are tidy");
    }
    last = line.centiseconds;
    for (const Syllable& s : line.syllables) {
      Require(s.centiseconds >= last, "stamps never go back");
      Require(s.endCentiseconds >= s.centiseconds, "a syllable ends after it starts");
      Require(!s.text.empty(), "no empty syllable");
      Require(IsValidUtf8(s.text), "words are UTF-8");
      Require(NoneLeftOut(s.text), "no control or format character in the words");
      last = s.endCentiseconds;
    }
  }
  Require(lyric.lines.empty() || lyric.lines.back().syllables.empty(), "a clearing stamp after the last line");
  for (const bool enhanced : {false, true}) {
    const std::string lrc = verslab::formats::Render(verslab::formats::Format::kLrc, lyric, {.words = enhanced});
    Require(CleanLrc(lrc), "the .lrc text is clean UTF-8");
    Require(NoWordReadsAsSyntax(lrc), "no word or tag reads as a stamp, a tag or markup in the .lrc");
  }
  for (const verslab::formats::Format format : verslab::formats::kEveryFormat) {
    Require(IsValidUtf8(verslab::formats::Render(format, lyric, {.offsetMilliseconds = -1000})),
            "every format is UTF-8, shifted too");
  }
  return 0;
}
