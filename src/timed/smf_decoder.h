// SmfDecoder: a Standard MIDI File decoded as it streams in, block by block,
// front to back, once. It hands out the header, the start and end of each
// track chunk, and the whole meta events a caller asks for; everything else
// is passed over by its length. Memory is one meta event at most.
//
//   header   "MThd" len:4 | format:2 | tracks:2 | division:2 | (len - 6 more)
//   chunk    type:4 len:4 | len bytes; "MTrk" is a track, any other is skipped
//   event    delta:vlq then  8n-En d1 [d2]       channel (running status)
//            |               F0/F7 len:vlq data  system exclusive
//            |               FF type len:vlq data  meta
//
// Damage ends a track, never the decode: a chunk cut short, a quantity over
// four bytes; a data byte with no running status is skipped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace verslab::timed {

struct SmfHeader {
  std::uint16_t format = 0;
  std::uint16_t trackCount = 0;
  std::uint16_t division = 0;  // ticks per quarter; bit 15 set: SMPTE frames and ticks per frame
};

class SmfEvents {
 public:
  virtual ~SmfEvents() = default;
  virtual void OnHeader(const SmfHeader& header) = 0;
  virtual void OnTrackStart(std::uint16_t track) = 0;  // counted from 1
  // A meta event of a type WantsMeta accepted, whole; `tick` counts from
  // its track's start. Tempo events come with their first three bytes.
  virtual void OnMeta(std::uint8_t type, std::uint64_t tick, std::span<const std::uint8_t> data) = 0;
  virtual void OnTrackEnd() = 0;
  // Every note on and off of a track (a note on of velocity 0 is an off).
  virtual void OnNote(std::uint16_t /*track*/, std::uint8_t /*channel*/, std::uint8_t /*key*/, bool /*on*/,
                      std::uint64_t /*tick*/) {}
};

class SmfDecoder {
 public:
  static constexpr std::uint8_t kTextEvent = 0x01;
  static constexpr std::uint8_t kLyricEvent = 0x05;
  static constexpr std::uint8_t kEndOfTrack = 0x2F;
  static constexpr std::uint8_t kSetTempo = 0x51;

  explicit SmfDecoder(SmfEvents& events) : events_(events) {}

  void Feed(std::span<const std::uint8_t> block);
  // The end of the data: a track still open ends here.
  void Finish();

  enum class Outcome { kDecoding, kNoHeader, kShortHeader, kDecoded };
  Outcome outcome() const { return outcome_; }
  std::uint16_t TracksSeen() const { return tracksSeen_; }
  // One per pass of the decoding loop; every pass consumes one byte or more.
  std::uint64_t Steps() const { return steps_; }
  // The open track's tick: at OnTrackEnd, that of its last event.
  std::uint64_t Tick() const { return tick_; }

 private:
  enum class State : std::uint8_t {
    kHeaderHead, kHeaderBody, kChunkHead, kSkipChunk,
    kDelta, kStatus, kChannelData, kSysexLength, kMetaType, kMetaLength, kBody, kTrackRest,
    kDone,
  };
  static bool WantsMeta(std::uint8_t type) {
    return type == kTextEvent || type == kLyricEvent || type == kSetTempo;
  }
  // Adds one byte to the quantity being read; false when it runs over four bytes.
  bool VlqByte(std::uint8_t b, bool& done);
  void BeginVlq(State next) {
    vlq_ = 0;
    vlqBytes_ = 0;
    state_ = next;
  }
  void TrackByte(std::uint8_t b);
  // The events that lie whole between `p` and `end` within the chunk, in
  // one pass without a state per byte; stops before any other and returns
  // where. System exclusive, end of track and damage are left to TrackByte.
  const std::uint8_t* DecodeWhole(const std::uint8_t* p, const std::uint8_t* end);
  void StartBody(std::uint32_t length);
  void EndEvent();
  void ChannelMessage(std::uint8_t status, const std::uint8_t* data);
  void EndTrack();
  void AfterChunk();

  SmfEvents& events_;
  State state_ = State::kHeaderHead;
  Outcome outcome_ = Outcome::kDecoding;
  SmfHeader header_;
  std::uint8_t head_[8] = {};
  std::size_t headFill_ = 0;
  std::uint64_t skipLeft_ = 0;   // bytes to pass over in kHeaderBody, kSkipChunk, kBody
  std::uint64_t chunkLeft_ = 0;  // bytes of the track chunk not yet consumed
  std::uint16_t tracksSeen_ = 0;
  std::uint64_t tick_ = 0;
  std::uint32_t vlq_ = 0;
  std::uint8_t vlqBytes_ = 0;
  std::uint8_t running_ = 0;     // 0: no running status
  std::uint8_t dataLeft_ = 0;
  std::uint8_t status_ = 0;      // of the channel message being read
  std::uint8_t data_[2] = {};
  std::uint8_t metaType_ = 0;
  bool keepBody_ = false;
  std::uint32_t keepLimit_ = 0;
  std::vector<std::uint8_t> body_;
  bool trackOpen_ = false;
  bool headerSeen_ = false;
  std::uint64_t steps_ = 0;
};

}  // namespace verslab::timed
