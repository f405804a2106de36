// SmfDecoder: a Standard MIDI File decoded as it streams in, block by block,
// front to back, once. It hands out the header, the start and end of each
// track chunk, every note on and off, and the whole meta events a caller
// asks for; everything else is passed over by its length. Memory is one
// meta event at most, whatever the number of tracks or events.
//
//   file     smf | "RIFF" len:4le "RMID" riff-chunk*   (the first "data" chunk holds the smf)
//   smf      header chunk*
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
#include <limits>
#include <span>
#include <vector>

namespace verslab::timed {

namespace smf {
struct Event;
}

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
  // A note on (`on`) or off; a note on of velocity 0 is an off. Called
  // only while WantsNotes() says so.
  virtual void OnNote(std::uint16_t track, std::uint8_t channel, std::uint8_t key, bool on, std::uint64_t tick) {
    (void)track, (void)channel, (void)key, (void)on, (void)tick;
  }
  // Read again after every call into the handler: a file holds millions of
  // notes, and once none is wanted the decoder makes no call for them. A
  // flag, not a virtual call, so that a note wanted costs one call.
  bool WantsNotes() const { return wantsNotes_; }
  // SmfDecoder::TrackLastTick() holds the tick of the track's last event.
  virtual void OnTrackEnd() = 0;

 protected:
  void WantNotes(bool wanted) { wantsNotes_ = wanted; }

 private:
  bool wantsNotes_ = true;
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
  // False once no further byte can change what is handed out: the start is
  // not MIDI, the header is cut short, the header's count of tracks has
  // been read, or the data of a RIFF wrapping has ended.
  bool WantsMore() const { return state_ != State::kDone; }

  enum class Outcome { kDecoding, kNoHeader, kShortHeader, kDecoded };
  Outcome outcome() const { return outcome_; }
  std::uint16_t TracksSeen() const { return tracksSeen_; }
  // The tick of the current track's last whole event (its end of track
  // included), counted from the track's start; at OnTrackEnd, the track's.
  std::uint64_t TrackLastTick() const { return tick_; }
  // The latest of every track's last tick so far: the length of a file
  // whose tracks play together (formats 0 and 1).
  std::uint64_t LastTick() const { return fileLastTick_; }
  // Each decoding step consumes one byte or more.
  std::uint64_t Steps() const { return steps_; }

 private:
  enum class State : std::uint8_t {
    kMagic,         // "MThd" or "RIFF"
    kRiffForm,      // len:4le "RMID"
    kRiffChunkHead,  // id:4 len:4le
    kHeaderLength,  // len:4
    kHeaderBody,    // format tracks division
    kChunkHead,
    kEvents,
    kBody,          // a meta or system exclusive event's data, across blocks
    kSkip,          // to skipTo_, then after_
    kDone,
  };
  // Where a block's bytes are being read; `end` is the block's, or that of
  // the MIDI data inside a RIFF wrapping.
  struct Input {
    const std::uint8_t* p;
    const std::uint8_t* end;
    std::uint64_t base;  // the stream offset of `start`
    const std::uint8_t* start;
    std::uint64_t At() const { return OffsetOf(p); }
    std::uint64_t OffsetOf(const std::uint8_t* q) const { return base + static_cast<std::uint64_t>(q - start); }
    // The end of the block, or `offset` where it lies before it.
    const std::uint8_t* Until(std::uint64_t offset) const;
  };
  enum class After : std::uint8_t { kChunk, kRiffChunk, kTrackCount };
  static bool WantsMeta(std::uint8_t type) {
    return type == kTextEvent || type == kLyricEvent || type == kSetTempo;
  }

  void Step(Input& in);
  // The next `n` bytes (at most kCarry) in one piece, from the block itself
  // or gathered in the carry across blocks; null until they are all there.
  const std::uint8_t* Take(Input& in, std::size_t n);
  void ReadMagic(Input& in);
  void ReadRiffForm(Input& in);
  void ReadRiffChunkHead(Input& in);
  void ReadHeaderLength(Input& in);
  void ReadHeaderBody(Input& in);
  void ReadChunkHead(Input& in);
  void ReadEvents(Input& in);
  void ReadEventAcross(Input& in);
  void ReadBody(Input& in);
  void Skip(Input& in);
  // An event whose head has been read: a message, or one whose data
  // starts at `in.p` (false when its track has ended or its data runs past
  // the block).
  // True when it handed out a note.
  static bool TakeMessage(const smf::Event& e, std::uint64_t& tick, std::uint8_t& running, SmfEvents& handler,
                          std::uint16_t track, bool notes);
  bool TakeData(const smf::Event& e, Input& in, const std::uint8_t* limit);
  // Passes over the bytes from `at` to `offset`, then goes on as `after` says.
  void SkipTo(std::uint64_t at, std::uint64_t offset, After after);
  void Then(After after);
  void EndTrack(std::uint64_t at);
  void EndOfData();

  // The longest piece gathered: an event's head of ten bytes.
  static constexpr std::size_t kCarry = 16;

  SmfEvents& events_;
  State state_ = State::kMagic;
  Outcome outcome_ = Outcome::kDecoding;
  SmfHeader header_;
  std::uint8_t carry_[kCarry] = {};
  std::size_t carried_ = 0;
  // Stream offsets: of the next block's first byte, of the MIDI data's end
  // (a RIFF data chunk's), of the open chunk's end.
  std::uint64_t offset_ = 0;
  std::uint64_t dataEnd_ = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t chunkEnd_ = 0;
  std::uint64_t skipTo_ = 0;
  After after_ = After::kChunk;
  std::uint16_t tracksSeen_ = 0;
  std::uint64_t tick_ = 0;  // of the track's last whole event
  std::uint64_t fileLastTick_ = 0;
  std::uint8_t running_ = 0;  // 0: no running status
  // The event whose data crosses blocks.
  bool bodyMeta_ = false;
  std::uint8_t bodyType_ = 0;
  std::uint64_t bodyTick_ = 0;
  std::uint64_t bodyEnd_ = 0;
  bool keepBody_ = false;
  std::uint32_t keepLimit_ = 0;
  std::vector<std::uint8_t> body_;
  bool trackOpen_ = false;
  bool sawMagic_ = false;    // "MThd" at the start
  bool headerSeen_ = false;
  bool inRiff_ = false;
  std::uint64_t steps_ = 0;
};

}  // namespace verslab::timed
