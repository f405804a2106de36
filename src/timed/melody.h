// Melody: the notes of a file, a small record each up to a fixed number,
// and the one track and channel the words are sung on: the one whose
// note-ons fall most often at the syllables' ticks. A syllable ends where
// its note (the melody's note that starts with it) ends.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <vector>

namespace verslab::timed {

class Melody {
 public:
  // Notes past this many are not kept, so that memory stays a few MiB
  // whatever the file: their syllables end where the next one starts.
  static constexpr std::size_t kMostNotes = 1 << 17;

  void TrackStart(std::uint16_t track);
  void Note(std::uint16_t track, std::uint8_t channel, std::uint8_t key, bool on, std::uint64_t tick);
  // Notes still sounding end with their track.
  void TrackEnd(std::uint64_t tick);
  // False once no note can be kept or ended any more: the notes need not be
  // handed over.
  bool WantsNotes() const { return notes_.size() < kMostNotes || open_ > 0; }

  // Picks the melody for syllables at `ticks` (in order), none when no note
  // starts at any of them.
  void Choose(std::span<const std::uint64_t> ticks);
  bool Chosen() const { return chosen_; }
  // The tick where the melody's note starting at `tick` ends, if one does;
  // asked in order of tick.
  std::optional<std::uint64_t> EndOfNoteAt(std::uint64_t tick);

 private:
  // General MIDI's drums: never a sung line.
  static constexpr std::uint8_t kDrums = 9;
  static std::uint32_t Length(std::uint64_t from, std::uint64_t to) {
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(to - from, std::numeric_limits<std::uint32_t>::max()));
  }

  // 12 bytes: a note starting past 2^32 ticks is not kept (a real song's
  // ticks fit in 32 bits).
  struct Sounded {
    std::uint32_t on = 0;
    std::uint32_t length = 0;
    std::uint16_t track = 0;
    std::uint8_t channel = 0;
  };
  std::vector<Sounded> notes_;
  // Per channel and key, the note sounding on the open track (its index + 1).
  std::vector<std::uint32_t> sounding_ = std::vector<std::uint32_t>(16 * 128);
  std::size_t open_ = 0;  // kept notes still sounding
  bool chosen_ = false;
  std::uint8_t channel_ = 0;
  // The melody's track's notes, and where EndOfNoteAt looks next.
  std::size_t at_ = 0, end_ = 0;
};

// Inline, for it is called for every note of a file, and a file may hold
// millions.
inline void Melody::Note(std::uint16_t track, std::uint8_t channel, std::uint8_t key, bool on, std::uint64_t tick) {
  if (channel == kDrums) return;
  std::uint32_t& sounding = sounding_[channel * 128u + (key & 0x7Fu)];
  if (sounding != 0) {
    // A note struck again ends the one before.
    Sounded& before = notes_[sounding - 1];
    before.length = Length(before.on, tick);
    sounding = 0;
    --open_;
  }
  if (!on || notes_.size() == kMostNotes || tick > std::numeric_limits<std::uint32_t>::max()) return;
  notes_.push_back({static_cast<std::uint32_t>(tick), 0, track, channel});
  sounding = static_cast<std::uint32_t>(notes_.size());
  ++open_;
}

}  // namespace verslab::timed
