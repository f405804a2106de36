// TempoMap: the set-tempo events of a file, a small record each, and ticks
// turned into centiseconds through them in exact integer arithmetic, so
// that a stamp rounds the same on every host. The changes are kept as they
// come and sorted in place: never a second copy of them.
#pragma once

#include <cstdint>
#include <vector>

namespace verslab::timed {

class TempoMap {
 public:
  // `division` as the header has it: ticks per quarter note, or with bit 15
  // set, the negative frame rate in the high byte and ticks per frame in the
  // low one (SMPTE time, where tempo events do not count). A division of 0
  // ticks gives no time: every stamp is 0.
  explicit TempoMap(std::uint16_t division = 480);

  // A change as the file has it; a track's own come in order of tick, and
  // at one tick the later wins (across tracks, the later track's).
  void Add(std::uint16_t track, std::uint64_t tick, std::uint32_t microsecondsPerQuarter);
  std::size_t size() const { return changes_.size(); }

  // A format 2 file: each track on a time line of its own, through its own
  // changes; the stamps are of `track`'s.
  void PerTrack(std::uint16_t track);
  // Drops `track`'s changes, which are the last ones added.
  void DropLast(std::uint16_t track);

  // Seconds at `tick`, rounded to the nearest hundredth (half up), as
  // centiseconds; the largest value when it does not fit. The first call
  // after an Add puts the changes in order.
  std::uint32_t Centiseconds(std::uint64_t tick);

  static constexpr std::uint32_t kDefaultTempo = 500000;

 private:
  // Microseconds since the start are `whole` + `part` / rateDenominator_;
  // a rate is microseconds per rateDenominator_ ticks.
  struct Change {
    std::uint64_t tick = 0;
    std::uint64_t whole = 0;  // at `tick`: filled when put in order
    std::uint32_t rate = kDefaultTempo;
    std::uint16_t part = 0;
    std::uint16_t track = 0;
  };
  void PutInOrder();
  static std::uint16_t TrackOf(const Change& c) { return c.track; }
  static std::uint16_t TrackOf(std::uint16_t track) { return track; }
  // Microseconds at `tick` from the change `from` (or the start).
  void Advance(std::uint64_t fromTick, std::uint64_t fromWhole, std::uint64_t fromPart, std::uint64_t rate,
               std::uint64_t tick, std::uint64_t& whole, std::uint64_t& part) const;

  std::uint64_t rateDenominator_ = 0;
  std::uint64_t startRate_ = kDefaultTempo;
  bool tempoApplies_ = true;
  bool perTrack_ = false;
  std::uint16_t track_ = 0;
  bool prepared_ = true;  // in order, each change's time filled
  std::vector<Change> changes_;
  // Once in order: the changes that apply (the track's, per track), and
  // the one after the change that applied to the last stamp.
  std::size_t first_ = 0, last_ = 0, after_ = 0;
};

}  // namespace verslab::timed
