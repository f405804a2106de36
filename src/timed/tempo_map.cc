#include "timed/tempo_map.h"

#include <algorithm>
#include <limits>

namespace verslab::timed {

namespace {
constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
}

TempoMap::TempoMap(std::uint16_t division) {
  if ((division & 0x8000) != 0) {
    tempoApplies_ = false;
    const int framesPerSecond = -static_cast<std::int8_t>(division >> 8);
    const std::uint64_t ticksPerFrame = division & 0xFF;
    if (framesPerSecond == 29) {
      // 29.97 frames a second: 1001/30000 s a frame.
      startRate_ = 100100;
      rateDenominator_ = 3 * ticksPerFrame;
    } else {
      startRate_ = 1000000;
      rateDenominator_ = static_cast<std::uint64_t>(framesPerSecond > 0 ? framesPerSecond : 0) * ticksPerFrame;
    }
  } else {
    rateDenominator_ = division;
  }
}

void TempoMap::Add(std::uint16_t track, std::uint64_t tick, std::uint32_t microsecondsPerQuarter) {
  if (!tempoApplies_) return;
  if (!changes_.empty()) {
    Change& last = changes_.back();
    // One record a tick and track, so that an order by both is the file's.
    if (last.track == track && last.tick == tick) {
      last.rate = microsecondsPerQuarter;
      return;
    }
  }
  changes_.push_back({tick, 0, microsecondsPerQuarter, 0, track});
  prepared_ = false;
}

void TempoMap::PerTrack(std::uint16_t track) {
  perTrack_ = true;
  track_ = track;
  prepared_ = false;
}

void TempoMap::DropLast(std::uint16_t track) {
  while (!changes_.empty() && changes_.back().track == track) changes_.pop_back();
  prepared_ = false;
}

void TempoMap::PutInOrder() {
  // (tick, track) is unique: an unstable sort in place gives the one order.
  const auto earlier = [this](const Change& a, const Change& b) {
    if (perTrack_ && a.track != b.track) return a.track < b.track;
    return a.tick != b.tick ? a.tick < b.tick : a.track < b.track;
  };
  if (!std::is_sorted(changes_.begin(), changes_.end(), earlier)) std::sort(changes_.begin(), changes_.end(), earlier);
  std::uint64_t tick = 0, whole = 0, part = 0, rate = startRate_;
  for (std::size_t i = 0; i < changes_.size(); ++i) {
    Change& c = changes_[i];
    if (perTrack_ && i > 0 && changes_[i - 1].track != c.track) {
      tick = whole = part = 0;
      rate = startRate_;
    }
    Advance(tick, whole, part, rate, c.tick, whole, part);
    tick = c.tick;
    rate = c.rate;
    c.whole = whole;
    c.part = static_cast<std::uint16_t>(part);
  }
  first_ = 0;
  last_ = changes_.size();
  if (perTrack_) {
    const auto track = std::equal_range(changes_.begin(), changes_.end(), track_,
                                        [](const auto& a, const auto& b) { return TrackOf(a) < TrackOf(b); });
    first_ = static_cast<std::size_t>(track.first - changes_.begin());
    last_ = static_cast<std::size_t>(track.second - changes_.begin());
  }
  after_ = first_;
  prepared_ = true;
}

void TempoMap::Advance(std::uint64_t fromTick, std::uint64_t fromWhole, std::uint64_t fromPart, std::uint64_t rate,
                       std::uint64_t tick, std::uint64_t& whole, std::uint64_t& part) const {
  if (rateDenominator_ == 0) {
    whole = part = 0;
    return;
  }
  const std::uint64_t ticks = tick - fromTick;
  const std::uint64_t quotient = ticks / rateDenominator_;
  // The remainder is below 2^15 and a rate below 2^24: no overflow.
  const std::uint64_t sum = fromPart + (ticks % rateDenominator_) * rate;
  // Saturates, tested without a division: one costs as much as the rest.
  std::uint64_t span = 0;
  if (__builtin_mul_overflow(quotient, rate, &span) || __builtin_add_overflow(fromWhole, span, &whole)) {
    whole = kMax;
    part = 0;
    return;
  }
  const std::uint64_t carry = sum / rateDenominator_;
  whole = carry > kMax - whole ? kMax : whole + carry;
  part = sum % rateDenominator_;
}

std::uint32_t TempoMap::Centiseconds(std::uint64_t tick) {
  if (!prepared_) PutInOrder();
  const auto first = changes_.begin() + static_cast<std::ptrdiff_t>(first_);
  const auto last = changes_.begin() + static_cast<std::ptrdiff_t>(last_);
  // Stamps are mostly asked in order of tick: the change after the one
  // that applied last time is tried before a search.
  auto after = changes_.begin() + static_cast<std::ptrdiff_t>(after_);
  if (!((after == first || (after - 1)->tick <= tick) && (after == last || tick < after->tick))) {
    after = std::upper_bound(first, last, tick, [](std::uint64_t t, const Change& c) { return t < c.tick; });
    after_ = static_cast<std::size_t>(after - changes_.begin());
  }
  std::uint64_t whole = 0, part = 0;
  if (after == first) {
    Advance(0, 0, 0, startRate_, tick, whole, part);
  } else {
    const Change& from = *(after - 1);
    Advance(from.tick, from.whole, from.part, from.rate, tick, whole, part);
  }
  // The fraction of a microsecond cannot move a rounding to hundredths:
  // whole + 5000 is a whole number, and so is every multiple of 10000.
  const std::uint64_t centiseconds = whole / 10000 + (whole % 10000 >= 5000 ? 1 : 0);
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(centiseconds, std::numeric_limits<std::uint32_t>::max()));
}

}  // namespace verslab::timed
