// TempoMap: ticks of one track's time line to centiseconds, through the
// set-tempo events that apply to it, in exact integer arithmetic so that a
// stamp rounds the same on every host.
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
  explicit TempoMap(std::uint16_t division);

  // In order of tick; at a tick that already has a tempo the later wins.
  void SetTempo(std::uint64_t tick, std::uint32_t microsecondsPerQuarter);

  // Seconds at `tick`, rounded to the nearest hundredth (half up), as
  // centiseconds; the largest value when it does not fit.
  std::uint32_t Centiseconds(std::uint64_t tick) const;

  static constexpr std::uint32_t kDefaultTempo = 500000;

 private:
  // Microseconds are `whole` + `part` / rateDenominator_.
  struct Instant {
    std::uint64_t whole = 0;
    std::uint64_t part = 0;
  };
  struct Segment {
    std::uint64_t tick = 0;
    Instant start;
    std::uint64_t rate = kDefaultTempo;  // microseconds per rateDenominator_ ticks
  };
  Instant Advance(const Segment& from, std::uint64_t tick) const;

  std::uint64_t rateDenominator_ = 0;
  bool tempoApplies_ = true;
  std::vector<Segment> segments_;
};

}  // namespace verslab::timed
