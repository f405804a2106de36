// Timed lyrics: the words of a karaoke MIDI file with the time each one is
// sung, from a real decode of its events and its tempo map. A pure
// library: the host reads the file and detects the words' encoding; the
// renderers (formats/) convert and write.
//
// API NOTE (additions to the agreed interface, nothing removed or renamed):
// - TimedLine::track, the track chunk (counted from 1) its words come from:
//   stamps are ordered along one track, not across tracks.
// - TimedLyricReader is movable, not copyable, and has DecoderSteps(), the
//   decoder's work so far, for the fuzzer's linear-time check.
// - The words are held in one compact store (all bytes back to back, a
//   small record per syllable and line): `lines` and `syllables` are views
//   whose elements are made as they are read, so a loop takes them by value
//   or by const reference, and Syllable::bytes is a std::string_view into
//   the lyric. LineList::Add builds a lyric by hand; SyllableList::Joined
//   and LineList::AllBytes give the words without a copy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace verslab::timed {

// Where the words came from, in the order they are tried. Lines that start
// with `@` (soft-karaoke information) are never words; the first two `@T`
// give the title and the artist.
enum class WordSource {
  kTextEvents,   // text events by verslab's rule: its lyric track, `/` and `\` end lines
  kLyricEvents,  // lyric events of the track holding most of them: CR, LF and CR LF
                 // end lines, or `/` and `\` in a track that has neither
  kSlashTexts,   // text events of the track with the most `/` marks: `/`, `\`, CR, LF end lines
  kNone,
};

// Stamps are seconds from the start, rounded half up to hundredths.
struct Syllable {
  std::uint32_t centiseconds = 0;
  std::string_view bytes;  // raw bytes as in the file, held by the lyric
};

// The records of the store. A lyric of a 100 MB file holds a million
// syllables: 8 bytes each and the bytes themselves, where a string and a
// vector per syllable and line cost ten times the words. A syllable's bytes
// run to the next one's, a line's syllables to the next line's. 32-bit
// offsets: the words of one file stay under 4 GiB, or the store says
// std::bad_alloc.
struct SyllableRecord {
  std::uint32_t begin = 0;  // in the store's bytes
  std::uint32_t centiseconds = 0;
};
struct LineRecord {
  std::uint32_t firstSyllable = 0;
  std::uint32_t centiseconds = 0;
  std::uint16_t track = 0;
};

// The elements of a view, made as they are read. `Held` is the view itself
// where it is small, so that its elements outlive a temporary one (the
// syllables of `lyric.lines[0]`), or a pointer to it.
template <typename Held, typename Value>
class IndexIterator {
 public:
  using value_type = Value;
  using difference_type = std::ptrdiff_t;
  IndexIterator() = default;
  IndexIterator(Held held, std::size_t at) : held_(held), at_(at) {}
  Value operator*() const {
    if constexpr (std::is_pointer_v<Held>) {
      return (*held_)[at_];
    } else {
      return held_[at_];
    }
  }
  IndexIterator& operator++() {
    ++at_;
    return *this;
  }
  IndexIterator operator++(int) { return {held_, at_++}; }
  bool operator==(const IndexIterator& other) const { return at_ == other.at_; }

 private:
  Held held_{};
  std::size_t at_ = 0;
};

// A line's syllables, a view into its lyric's store.
class SyllableList {
 public:
  using Iterator = IndexIterator<SyllableList, Syllable>;

  SyllableList() = default;
  // `end`: where the last record's bytes end.
  SyllableList(const char* bytes, std::span<const SyllableRecord> records, std::uint32_t end)
      : bytes_(bytes), records_(records), end_(end) {}
  Iterator begin() const { return {*this, 0}; }
  Iterator end() const { return {*this, records_.size()}; }
  std::size_t size() const { return records_.size(); }
  bool empty() const { return records_.empty(); }
  Syllable operator[](std::size_t i) const {
    const std::uint32_t begin = records_[i].begin;
    const std::uint32_t end = i + 1 == records_.size() ? end_ : records_[i + 1].begin;
    return {records_[i].centiseconds, {bytes_ + begin, end - begin}};
  }
  Syllable front() const { return (*this)[0]; }
  Syllable back() const { return (*this)[size() - 1]; }
  // All the syllables' bytes, which lie back to back in the store.
  std::string_view Joined() const {
    if (empty()) return {};
    return {bytes_ + records_.front().begin, end_ - records_.front().begin};
  }

 private:
  const char* bytes_ = nullptr;
  std::span<const SyllableRecord> records_;
  std::uint32_t end_ = 0;
};

// A line without syllables is a paragraph break (a `\`, or an empty line
// between lyric lines), stamped with the event that broke it; it renders as
// a stamp alone, the empty line between stanzas that players show. There is
// none before the first line of words or after the last.
struct TimedLine {
  std::uint32_t centiseconds = 0;
  SyllableList syllables;
  std::uint16_t track = 0;
};

// The lines of a lyric and the store that holds their words. Views taken
// from it live as long as it does, unmoved and unchanged.
class LineList {
 public:
  using Iterator = IndexIterator<const LineList*, TimedLine>;

  Iterator begin() const { return {this, 0}; }
  Iterator end() const { return {this, lines_.size()}; }
  std::size_t size() const { return lines_.size(); }
  bool empty() const { return lines_.empty(); }
  TimedLine operator[](std::size_t i) const {
    const LineRecord& r = lines_[i];
    const std::size_t next = i + 1 < lines_.size() ? lines_[i + 1].firstSyllable : syllables_.size();
    const auto end = static_cast<std::uint32_t>(next < syllables_.size() ? syllables_[next].begin : bytes_.size());
    return {r.centiseconds,
            {bytes_.data(), std::span(syllables_).subspan(r.firstSyllable, next - r.firstSyllable), end},
            r.track};
  }
  TimedLine front() const { return (*this)[0]; }
  TimedLine back() const { return (*this)[size() - 1]; }

  // A line at the end, its syllables' bytes copied in; none for a paragraph.
  void Add(std::uint32_t centiseconds, std::uint16_t track, std::span<const Syllable> syllables);

  // Every syllable's bytes back to back, in order.
  std::string_view AllBytes() const { return bytes_; }
  // The store itself, for the reader that fills it.
  std::string& Bytes() { return bytes_; }
  std::vector<SyllableRecord>& Syllables() { return syllables_; }
  std::vector<LineRecord>& Lines() { return lines_; }

 private:
  std::string bytes_;
  std::vector<SyllableRecord> syllables_;
  std::vector<LineRecord> lines_;
};

struct TimedLyric {
  WordSource source = WordSource::kNone;
  std::string titleBytes, artistBytes;  // from the first two @T lines, raw
  LineList lines;                       // empty when source == kNone
  std::uint32_t lengthCentiseconds = 0;  // the file's last event; 0: not known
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
  bool WantsMore() const;                          // false once no further byte can change the lyric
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

}  // namespace verslab::timed
