// Timed lyrics: the words of a karaoke MIDI file with the time each one is
// sung, from a real decode of its events and its tempo map, and their .lrc
// text. A pure library: the host reads the file, detects the words'
// encoding, converts and writes.
//
// API NOTE (additions to the agreed interface, nothing removed or renamed):
// - TimedLine::track, the track chunk (counted from 1) its words come from:
//   stamps are ordered along one track, not across tracks.
// - TimedLyricReader is movable, not copyable, and has DecoderSteps(), the
//   decoder's work so far, for the fuzzer's linear-time check.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace verslab::timed {

// Where the words came from, in the order they are tried.
enum class WordSource {
  kTextEvents,   // text events by verslab's rule: its lyric track, `/` and `\` end lines
  kLyricEvents,  // lyric events of the track holding most of them
  kSlashTexts,   // text events of the track with the most `/` marks
  kNone,
};

struct Syllable {
  std::uint32_t centiseconds = 0;
  std::string bytes;  // raw bytes as in the file
};

// A line without syllables is a paragraph break (a `\`, or an empty line
// between lyric lines): it renders as a stamp alone, which clears a player's
// display until the next line.
struct TimedLine {
  std::uint32_t centiseconds = 0;
  std::vector<Syllable> syllables;
  std::uint16_t track = 0;
};

struct TimedLyric {
  WordSource source = WordSource::kNone;
  std::string titleBytes, artistBytes;  // from the first two @T lines, raw
  std::vector<TimedLine> lines;         // empty when source == kNone
  std::string_view whyNone;             // a short English reason when kNone
};

class TimedLyricReader {  // one per file
 public:
  TimedLyricReader();
  ~TimedLyricReader();
  TimedLyricReader(TimedLyricReader&&) noexcept;
  TimedLyricReader& operator=(TimedLyricReader&&) noexcept;

  void Feed(std::span<const std::uint8_t> block);  // any block sizes, front to back
  TimedLyric Finish();                             // after the last block
  std::uint64_t DecoderSteps() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Host-provided conversion of non-UTF-8 words to UTF-8 (iconv,
// MultiByteToWideChar, TextDecoder...).
class Transcoder {
 public:
  virtual ~Transcoder() = default;
  // Appends the UTF-8 form of `bytes` to `out`; undecodable bytes as U+FFFD.
  virtual void ToUtf8(std::string_view bytes, std::string& out) = 0;
};

// The built-in single-byte tables: "windows-1252", "windows-1251",
// "iso-8859-1" (any case, and the aliases cp1252, cp1251, latin1); null for
// other names.
std::unique_ptr<Transcoder> BuiltInTranscoder(std::string_view encodingName);

// All words of the lyric joined (for a detector to look at), raw.
std::string SampleForDetection(const TimedLyric&);

struct LrcOptions {
  bool words = false;  // the enhanced form: <mm:ss.xx> before each syllable
};

// The whole .lrc text, UTF-8; `transcoder` is used only for text that is not
// valid UTF-8 (null: U+FFFD).
std::string RenderLrc(const TimedLyric&, Transcoder* transcoder, const LrcOptions&);

}  // namespace verslab::timed
