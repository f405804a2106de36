#include "timed/melody.h"

#include <algorithm>
#include <limits>

namespace verslab::timed {

// A file may hold thousands of tracks: the table is walked only while a
// kept note still sounds in it.
void Melody::TrackStart(std::uint16_t) {
  if (open_ > 0) std::fill(sounding_.begin(), sounding_.end(), 0);
  open_ = 0;
}

void Melody::TrackEnd(std::uint64_t tick) {
  for (auto it = sounding_.begin(); open_ > 0 && it != sounding_.end(); ++it) {
    std::uint32_t& sounding = *it;
    if (sounding == 0) continue;
    Sounded& n = notes_[sounding - 1];
    n.length = Length(n.on, std::max<std::uint64_t>(tick, n.on));
    sounding = 0;
    --open_;
  }
}

void Melody::Choose(std::span<const std::uint64_t> ticks) {
  chosen_ = false;
  at_ = end_ = 0;
  // Notes come track by track, each track's in order of tick: per track
  // and channel, the syllables with a note-on at their tick.
  std::size_t best = 0;
  std::size_t first = 0;
  while (first < notes_.size()) {
    const std::uint16_t track = notes_[first].track;
    std::size_t last = first;
    while (last < notes_.size() && notes_[last].track == track) ++last;
    std::size_t counts[16] = {};
    std::uint64_t counted[16] = {};
    bool any[16] = {};
    // A track's notes and the syllables both in order of tick: one walk.
    std::size_t at = 0;
    for (std::size_t i = first; i < last; ++i) {
      const Sounded& n = notes_[i];
      if (any[n.channel] && counted[n.channel] == n.on) continue;  // a chord counts once
      while (at < ticks.size() && ticks[at] < n.on) ++at;
      if (at == ticks.size() || ticks[at] != n.on) continue;
      any[n.channel] = true;
      counted[n.channel] = n.on;
      ++counts[n.channel];
    }
    for (std::uint8_t c = 0; c < 16; ++c) {
      if (counts[c] > best) {
        best = counts[c];
        chosen_ = true;
        channel_ = c;
        at_ = first;
        end_ = last;
      }
    }
    first = last;
  }
}

std::optional<std::uint64_t> Melody::EndOfNoteAt(std::uint64_t tick) {
  while (at_ < end_ && notes_[at_].on < tick) ++at_;
  std::optional<std::uint64_t> end;
  // Of a chord, the longest note.
  for (std::size_t i = at_; i < end_ && notes_[i].on == tick; ++i) {
    if (notes_[i].channel == channel_) end = std::max<std::uint64_t>(end.value_or(0), std::uint64_t{notes_[i].on} + notes_[i].length);
  }
  return end;
}

}  // namespace verslab::timed
