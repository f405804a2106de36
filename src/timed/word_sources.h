// WordSources: the text and lyric events that may hold the words, gathered
// as the file streams in, raw, and only for as long as their source can
// still give the words: a track that can no longer be chosen is dropped at
// its end, and once a track of the first source holds words the later
// sources are no longer gathered. Which bytes are marks is told for sure
// only once the words are decoded; the choices here look at raw bytes only
// where that cannot be wrong for an ASCII-compatible encoding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "timed/timed_lyric.h"

namespace verslab::timed {

// Copies `bytes` to `to`: an event's few bytes by a load or two, where a
// call of memcpy would cost more than the copy.
inline void CopyBytes(std::string_view bytes, char* to) {
  const char* const from = bytes.data();
  const std::size_t n = bytes.size();
  if (n >= 8 && n <= 16) {
    std::memcpy(to, from, 8);
    std::memcpy(to + n - 8, from + n - 8, 8);
  } else if (n >= 4 && n < 8) {
    std::memcpy(to, from, 4);
    std::memcpy(to + n - 4, from + n - 4, 4);
  } else if (n > 16) {
    std::memcpy(to, from, n);
  } else {
    for (std::size_t i = 0; i < n; ++i) to[i] = from[i];
  }
}

// Writes `value` as a variable-length quantity (kMostQuantity bytes at
// most) at `out`, and gives its end.
constexpr std::size_t kMostQuantity = 10;
inline char* PutQuantity(std::uint64_t value, char* out) {
  while (value >= 0x80) {
    *out++ = static_cast<char>(0x80 | (value & 0x7F));
    value >>= 7;
  }
  *out++ = static_cast<char>(value);
  return out;
}

// One track's events back to back: per event its tick less the one
// before and its length, as variable-length quantities, then its bytes,
// so that an event costs its text and two or three bytes.
class EventTrack {
 public:
  explicit EventTrack(std::uint16_t track = 0) : track_(track) {}
  // Inline: it is called for every event with words, and its calls cost
  // about as much as its work.
  void Add(std::uint64_t tick, std::string_view bytes) {
    const std::size_t most = 2 * kMostQuantity + bytes.size();
    if (capacity_ - size_ < most) Grow(size_ + most);
    char* const at = PutQuantity(bytes.size(), PutQuantity(tick - lastTick_, coded_.get() + size_));
    CopyBytes(bytes, at);
    size_ = static_cast<std::size_t>(at - coded_.get()) + bytes.size();
    textBytes_ += bytes.size();
    lastTick_ = tick;
    ++events_;
  }
  std::uint16_t track() const { return track_; }
  std::size_t events() const { return events_; }
  std::size_t textBytes() const { return textBytes_; }
  std::size_t StoreSize() const { return capacity_; }

  // The events in order.
  class Cursor {
   public:
    explicit Cursor(const EventTrack& events) : at_(events.coded_.get()), end_(events.coded_.get() + events.size_) {}
    bool Next(std::uint64_t& tick, std::string_view& bytes) {
      if (at_ == end_) return false;
      tick_ += Quantity();
      const std::uint64_t size = Quantity();
      bytes = {at_, static_cast<std::size_t>(size)};
      at_ += size;
      tick = tick_;
      return true;
    }

   private:
    // Inline, for the words are walked whole three times: most quantities
    // are one byte.
    std::uint64_t Quantity() {
      const auto first = static_cast<std::uint8_t>(*at_++);
      if (first < 0x80) [[likely]] return first;
      return LongQuantity(first);
    }
    std::uint64_t LongQuantity(std::uint8_t first);
    const char* at_;
    const char* end_;
    std::uint64_t tick_ = 0;
  };

 private:
  std::uint16_t track_;
  std::size_t events_ = 0;
  std::size_t textBytes_ = 0;
  std::uint64_t lastTick_ = 0;
  // Written in place, grown by doubling: a string would check its room and
  // write its end twice for each event.
  void Grow(std::size_t least);
  std::unique_ptr<char[]> coded_;
  std::size_t size_ = 0, capacity_ = 0;
};

// What a track's raw bytes tell of the words it may hold.
struct TextFacts {
  bool backslash = false;         // a 0x5C
  bool sureBackslash = false;     // one that no multi-byte character can hold
  std::size_t wordBytes = 0;      // after the first 0x5C, less the marks
  std::size_t slashes = 0;
};
struct LyricFacts {
  bool lineEnds = false;          // CR or LF
  std::size_t crLfEnds = 0, crLfInWords = 0;  // line ends, those with a letter on both sides in one event
  std::size_t markEnds = 0, markInWords = 0;  // the same for `/` and `\`
};

class WordSources {
 public:
  void TrackStart(std::uint16_t track);
  // Events' words, cut at a NUL; information events are left to the caller.
  void Text(std::uint64_t tick, std::string_view bytes);
  void Lyric(std::uint64_t tick, std::string_view bytes);
  // Whether anything of the track is kept.
  bool TrackEnd();

  struct Candidate {
    WordSource source = WordSource::kNone;
    const EventTrack* events = nullptr;
    bool marks = false;  // `/` and `\` end lines (lyric events)
  };
  // In the order they are to be tried.
  std::vector<Candidate> Candidates() const;
  bool SawEvents() const { return sawEvents_; }
  // Asked after every event: what the tracks that are done keep is summed
  // once, at their ends.
  std::size_t EventsKept() const { return keptEvents_ + EventsOf(textsNow_) + EventsOf(lyricsNow_); }
  std::size_t BytesKept() const { return keptBytes_ + BytesOf(textsNow_) + BytesOf(lyricsNow_); }

 private:
  bool Wanted() const { return fallbacksWanted_; }
  static std::size_t EventsOf(const std::shared_ptr<EventTrack>& t) { return t ? t->events() : 0; }
  static std::size_t BytesOf(const std::shared_ptr<EventTrack>& t) { return t ? t->StoreSize() : 0; }

  std::uint16_t track_ = 0;
  bool sawEvents_ = false;
  bool fallbacksWanted_ = true;
  std::shared_ptr<EventTrack> textsNow_, lyricsNow_;
  TextFacts textFacts_;
  LyricFacts lyricFacts_;
  bool afterCr_ = false;
  std::shared_ptr<EventTrack> verslabBest_, slashBest_, lyricBest_;
  TextFacts verslabFacts_, slashFacts_;
  LyricFacts lyricBestFacts_;
  std::size_t keptEvents_ = 0, keptBytes_ = 0;  // of the best tracks
};

}  // namespace verslab::timed
