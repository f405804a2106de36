#include "timed/tempo_map.h"

#include <algorithm>
#include <limits>

namespace verslab::timed {

namespace {
constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
}

TempoMap::TempoMap(std::uint16_t division) {
  std::uint64_t rate = kDefaultTempo;
  if ((division & 0x8000) != 0) {
    tempoApplies_ = false;
    const int framesPerSecond = -static_cast<std::int8_t>(division >> 8);
    const std::uint64_t ticksPerFrame = division & 0xFF;
    if (framesPerSecond == 29) {
      // 29.97 frames a second: 1001/30000 s a frame.
      rate = 100100;
      rateDenominator_ = 3 * ticksPerFrame;
    } else {
      rate = 1000000;
      rateDenominator_ = static_cast<std::uint64_t>(framesPerSecond > 0 ? framesPerSecond : 0) * ticksPerFrame;
    }
  } else {
    rateDenominator_ = division;
  }
  segments_.push_back({0, {}, rate});
}

void TempoMap::SetTempo(std::uint64_t tick, std::uint32_t microsecondsPerQuarter) {
  if (!tempoApplies_) return;
  Segment& last = segments_.back();
  if (tick <= last.tick) {
    last.rate = microsecondsPerQuarter;
    return;
  }
  segments_.push_back({tick, Advance(last, tick), microsecondsPerQuarter});
}

TempoMap::Instant TempoMap::Advance(const Segment& from, std::uint64_t tick) const {
  if (rateDenominator_ == 0) return {};
  const std::uint64_t ticks = tick - from.tick;
  const std::uint64_t quotient = ticks / rateDenominator_;
  // The remainder is below 2^15 and a rate below 2^24: no overflow.
  const std::uint64_t part = from.start.part + (ticks % rateDenominator_) * from.rate;
  Instant at = from.start;
  if (from.rate != 0 && quotient > (kMax - at.whole) / from.rate) return {kMax, 0};
  at.whole += quotient * from.rate;
  const std::uint64_t carry = part / rateDenominator_;
  at.whole = carry > kMax - at.whole ? kMax : at.whole + carry;
  at.part = part % rateDenominator_;
  return at;
}

std::uint32_t TempoMap::Centiseconds(std::uint64_t tick) const {
  const auto after = std::upper_bound(segments_.begin(), segments_.end(), tick,
                                      [](std::uint64_t t, const Segment& s) { return t < s.tick; });
  const Instant at = Advance(*(after - 1), tick);
  // The fraction of a microsecond cannot move a rounding to hundredths:
  // whole + 5000 is a whole number, and so is every multiple of 10000.
  const std::uint64_t centiseconds = at.whole / 10000 + (at.whole % 10000 >= 5000 ? 1 : 0);
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(centiseconds, std::numeric_limits<std::uint32_t>::max()));
}

}  // namespace verslab::timed
