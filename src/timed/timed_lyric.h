// Timed lyrics: the words of a karaoke MIDI file with the time each one is
// sung and ends, from a real decode of its events, its notes and its tempo
// map, decoded once into clean UTF-8. A pure library: the host reads the
// file; the renderers (formats/) write the result.
//
// The words are held in one compact store (all bytes back to back, a small
// record per syllable and line): `lines` and `syllables` are views whose
// elements are made as they are read, so a loop takes them by value or by
// const reference, and Syllable::text is a std::string_view into the
// lyric. LineList::Add builds a lyric by hand.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "timed/word_decoder.h"

namespace verslab::timed {

// Where the words came from, in the order they are tried. Events that
// start with `@` (soft-karaoke information) are never words; the first two
// `@T` give the title and the artist where they read as such.
enum class WordSource {
  kTextEvents,   // text events by verslab's rule, of the one track it takes most words from:
                 // after its first `\`, `/` and `\` end lines
  kLyricEvents,  // lyric events of the better track: CR, LF and CR LF end lines, or `/` and
                 // `\` in a track that has neither
  kSlashTexts,   // text events of the track with the most `/` marks: `/`, `\`, CR, LF end lines
  kNone,
};

// Stamps are seconds from the start, rounded half up to hundredths.
struct Syllable {
  std::uint32_t centiseconds = 0;     // when it is sung
  std::uint32_t endCentiseconds = 0;  // when it ends, >= centiseconds
  std::string_view text;              // clean UTF-8, held by the lyric
};

// The records of the store. A lyric of a 100 MB file holds millions of
// syllables: a string and a vector per syllable and line would cost ten
// times the words. A syllable's bytes run to the next one's, a line's last
// to the line's end. 32-bit offsets: the words of one file stay under
// 4 GiB (the reader's limits keep them far below).
struct SyllableRecord {
  std::uint32_t begin = 0;  // in the store's bytes
  std::uint32_t centiseconds = 0;
  std::uint32_t endCentiseconds = 0;
};
struct LineRecord {
  std::uint32_t firstSyllable = 0;
  std::uint32_t endByte = 0;  // where its last syllable's bytes end
  std::uint32_t centiseconds = 0;
  std::uint32_t endCentiseconds = 0;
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
    return {records_[i].centiseconds, records_[i].endCentiseconds, {bytes_ + begin, end - begin}};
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

// A line without syllables is a clearing stamp: a paragraph break (a `\`,
// or an empty line between lyric lines), a long pause, or the end of the
// singing, stamped where the singing before it stops; it renders as a
// stamp alone, which clears a player's display. None comes before the first
// line of words.
struct TimedLine {
  std::uint32_t centiseconds = 0;     // start; for a clearing stamp, when the display clears
  std::uint32_t endCentiseconds = 0;  // its last syllable's end (== centiseconds for a clearing stamp)
  SyllableList syllables;             // empty: a clearing stamp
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
    return {r.centiseconds, r.endCentiseconds,
            {bytes_.data(), std::span(syllables_).subspan(r.firstSyllable, next - r.firstSyllable), r.endByte},
            r.track};
  }
  TimedLine front() const { return (*this)[0]; }
  TimedLine back() const { return (*this)[size() - 1]; }

  // A line at the end, its syllables' text copied in; none for a clearing
  // stamp. It ends at its last syllable's end.
  void Add(std::uint32_t centiseconds, std::uint16_t track, std::span<const Syllable> syllables);

  // The store itself, for the reader that fills it.
  std::string& Bytes() { return bytes_; }
  std::vector<SyllableRecord>& Syllables() { return syllables_; }
  const std::vector<SyllableRecord>& Syllables() const { return syllables_; }
  std::vector<LineRecord>& Lines() { return lines_; }

 private:
  std::string bytes_;
  std::vector<SyllableRecord> syllables_;
  std::vector<LineRecord> lines_;
};

struct TimedLyric {
  WordSource source = WordSource::kNone;
  std::string title, artist;  // clean UTF-8 tags; empty: none
  LineList lines;             // empty when source == kNone
  std::uint32_t lengthCentiseconds = 0;  // the file's last event
  std::string encoding;          // what the words were read in, e.g. "UTF-8", "windows-1251"
  bool encodingDetected = false; // detected, or named / plain UTF-8
  std::string_view whyNone;      // a short English reason when kNone
};

class TimedLyricReader {  // one per file
 public:
  TimedLyricReader();
  ~TimedLyricReader();
  TimedLyricReader(TimedLyricReader&&) noexcept;
  TimedLyricReader& operator=(TimedLyricReader&&) noexcept;

  void Feed(std::span<const std::uint8_t> block);  // any block sizes, front to back
  // After the last block. `fileStem`, the file's name without its folder
  // and extension, gives the tags where the file's own do not read as a
  // title and an artist and it reads "Artist - Title".
  TimedLyric Finish(WordDecoder& decoder, std::string_view fileStem = {});
  // False once no further byte can change the result.
  bool WantsMore() const;
  std::uint64_t DecoderSteps() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace verslab::timed
