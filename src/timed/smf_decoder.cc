#include "timed/smf_decoder.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "timed/smf_grammar.h"

namespace verslab::timed {

namespace {

// Whether `got` bytes can still begin `magic`.
bool Begins(const std::uint8_t* got, std::size_t n, const char* magic) { return std::memcmp(got, magic, n) == 0; }

}  // namespace

const std::uint8_t* SmfDecoder::Input::Until(std::uint64_t offset) const {
  const std::uint64_t at = At();
  if (offset <= at) return p;
  return offset - at < static_cast<std::uint64_t>(end - p) ? p + (offset - at) : end;
}

void SmfDecoder::Feed(std::span<const std::uint8_t> block) {
  Input in{block.data(), block.data() + block.size(), offset_, block.data()};
  if (state_ != State::kDone) in.end = in.Until(dataEnd_);
  while (in.p != in.end && state_ != State::kDone) {
    ++steps_;
    Step(in);
  }
  if (state_ != State::kDone && in.At() >= dataEnd_) EndOfData();
  offset_ += block.size();
}

void SmfDecoder::Step(Input& in) {
  switch (state_) {
    case State::kMagic: return ReadMagic(in);
    case State::kRiffForm: return ReadRiffForm(in);
    case State::kRiffChunkHead: return ReadRiffChunkHead(in);
    case State::kHeaderLength: return ReadHeaderLength(in);
    case State::kHeaderBody: return ReadHeaderBody(in);
    case State::kChunkHead: return ReadChunkHead(in);
    case State::kEvents: return carried_ > 0 ? ReadEventAcross(in) : ReadEvents(in);
    case State::kBody: return ReadBody(in);
    case State::kSkip: return Skip(in);
    case State::kDone: return;
  }
}

const std::uint8_t* SmfDecoder::Take(Input& in, std::size_t n) {
  const auto ahead = static_cast<std::size_t>(in.end - in.p);
  if (carried_ == 0 && ahead >= n) {
    const std::uint8_t* const whole = in.p;
    in.p += n;
    return whole;
  }
  const std::size_t more = std::min(n - carried_, ahead);
  std::memcpy(carry_ + carried_, in.p, more);
  carried_ += more;
  in.p += more;
  if (carried_ < n) return nullptr;
  carried_ = 0;
  return carry_;
}

// A byte at a time, so that a start that is neither is known at its first
// wrong byte.
void SmfDecoder::ReadMagic(Input& in) {
  carry_[carried_++] = *in.p++;
  const bool midi = Begins(carry_, carried_, "MThd");
  const bool riff = !inRiff_ && Begins(carry_, carried_, "RIFF");
  if (!midi && !riff) {
    carried_ = 0;
    outcome_ = Outcome::kNoHeader;
    state_ = State::kDone;
  } else if (carried_ == 4) {
    carried_ = 0;
    sawMagic_ = midi;
    state_ = midi ? State::kHeaderLength : State::kRiffForm;
  }
}

void SmfDecoder::ReadRiffForm(Input& in) {
  const std::uint8_t* const form = Take(in, 8);
  if (form == nullptr) return;
  if (std::memcmp(form + 4, "RMID", 4) != 0) {
    outcome_ = Outcome::kNoHeader;
    state_ = State::kDone;
  } else {
    state_ = State::kRiffChunkHead;
  }
}

void SmfDecoder::ReadRiffChunkHead(Input& in) {
  const std::uint8_t* const bytes = Take(in, smf::kChunkHeadBytes);
  if (bytes == nullptr) return;
  const smf::ChunkHead head = smf::RiffChunkHead(bytes);
  if (head.Is("data")) {
    // The MIDI file inside, read as a file of its own that ends here.
    inRiff_ = true;
    dataEnd_ = in.At() + head.length;
    in.end = in.Until(dataEnd_);
    state_ = State::kMagic;
  } else {
    // RIFF pads a chunk of odd length to an even one.
    SkipTo(in.At(), in.At() + head.length + (head.length & 1), After::kRiffChunk);
  }
}

void SmfDecoder::ReadHeaderLength(Input& in) {
  const std::uint8_t* const bytes = Take(in, 4);
  if (bytes == nullptr) return;
  const std::uint32_t length = smf::BigEndian32(bytes);
  if (length < 6) {
    outcome_ = Outcome::kShortHeader;
    state_ = State::kDone;
    return;
  }
  chunkEnd_ = in.At() + length;
  state_ = State::kHeaderBody;
}

void SmfDecoder::ReadHeaderBody(Input& in) {
  const std::uint8_t* const bytes = Take(in, 6);
  if (bytes == nullptr) return;
  header_ = {smf::BigEndian16(bytes), smf::BigEndian16(bytes + 2), smf::BigEndian16(bytes + 4)};
  headerSeen_ = true;
  events_.OnHeader(header_);
  // A longer header's extra bytes are passed over.
  SkipTo(in.At(), chunkEnd_, After::kTrackCount);
}

void SmfDecoder::ReadChunkHead(Input& in) {
  const std::uint8_t* const bytes = Take(in, smf::kChunkHeadBytes);
  if (bytes == nullptr) return;
  const smf::ChunkHead head = smf::MidiChunkHead(bytes);
  if (!head.Is("MTrk")) return SkipTo(in.At(), in.At() + head.length, After::kChunk);
  ++tracksSeen_;
  events_.OnTrackStart(tracksSeen_);
  trackOpen_ = true;
  chunkEnd_ = in.At() + head.length;
  tick_ = 0;
  running_ = 0;
  state_ = State::kEvents;
  if (head.length == 0) EndTrack(in.At());
}

// The hot path: whole events straight from the block, up to the first one
// that the block or the chunk cuts. What each event reads or changes is
// held in locals here: as members, each event would store and load them
// again, since the bytes read may alias them and a handler may change them.
void SmfDecoder::ReadEvents(Input& in) {
  const std::uint8_t* const limit = in.Until(chunkEnd_);
  // Below this, room for any event's head.
  const std::uint8_t* const roomy =
      static_cast<std::size_t>(limit - in.p) >= smf::kEnoughRoom ? limit - (smf::kEnoughRoom - 1) : in.p;
  const std::uint8_t* p = in.p;
  std::uint64_t tick = tick_;
  std::uint8_t running = running_;
  std::uint64_t events = 0;
  SmfEvents& handler = events_;
  const std::uint16_t track = tracksSeen_;
  bool notes = handler.WantsNotes();
  smf::Read read = smf::Read::kWhole;
  for (;;) {
    // The usual message on its own path, inline, its event and `p` never
    // handed by address to a call: else they live in memory, which costs
    // most in WebAssembly, where such a call is not inlined.
    if (smf::Event usual; p < roomy && smf::ReadUsualMessage(p, running, usual)) {
      ++events;
      if (TakeMessage(usual, tick, running, handler, track, notes)) [[unlikely]] notes = handler.WantsNotes();
      continue;
    }
    if (p == limit) break;
    smf::Event e;
    const std::uint8_t* q = p;
    read = p < roomy ? smf::ReadEvent<smf::Room::kEnough>(q, limit, running, e)
                     : smf::ReadEvent<smf::Room::kUnknown>(q, limit, running, e);
    p = q;
    if (read != smf::Read::kWhole) break;
    ++events;
    if (!e.hasData) {
      if (TakeMessage(e, tick, running, handler, track, notes)) [[unlikely]] notes = handler.WantsNotes();
      continue;
    }
    in.p = p;
    tick_ = tick;
    running_ = running;
    steps_ += events;
    events = 0;
    if (!TakeData(e, in, limit)) return;
    p = in.p;
    tick = tick_;
    notes = handler.WantsNotes();
  }
  tick_ = tick;
  running_ = running;
  steps_ += events;
  in.p = p;
  if (read == smf::Read::kDamaged) return EndTrack(in.At());
  if (read == smf::Read::kMore) {
    if (in.OffsetOf(limit) != chunkEnd_) {
      // What the block left of an event, for the next block to complete.
      carried_ = static_cast<std::size_t>(limit - p);
      std::memcpy(carry_, p, carried_);
      in.p = limit;
      return;
    }
    in.p = limit;  // cut by its chunk's end: dropped
  }
  if (in.At() == chunkEnd_) EndTrack(chunkEnd_);
}

// An event that straddles blocks: its head gathered in the carry and read
// by the same parser; its data, if any, follows in this block.
void SmfDecoder::ReadEventAcross(Input& in) {
  const std::uint8_t* const limit = in.Until(chunkEnd_);
  const std::size_t fresh = std::min(smf::kLongestEventHead - carried_, static_cast<std::size_t>(limit - in.p));
  std::memcpy(carry_ + carried_, in.p, fresh);
  const std::uint8_t* q = carry_;
  smf::Event e;
  const smf::Read read = smf::ReadEvent<smf::Room::kUnknown>(q, carry_ + carried_ + fresh, running_, e);
  if (read == smf::Read::kWhole) {
    in.p += static_cast<std::size_t>(q - carry_) - carried_;
    carried_ = 0;
    if (!e.hasData) {
      TakeMessage(e, tick_, running_, events_, tracksSeen_, events_.WantsNotes());
    } else if (!TakeData(e, in, limit)) {
      return;
    }
    if (in.At() == chunkEnd_) EndTrack(chunkEnd_);
    return;
  }
  in.p += fresh;
  carried_ += fresh;
  if (read == smf::Read::kDamaged || in.At() == chunkEnd_) {
    carried_ = 0;
    EndTrack(in.At());
  }
}

[[gnu::always_inline]] inline bool SmfDecoder::TakeMessage(const smf::Event& e, std::uint64_t& tick, std::uint8_t& running,
                                     SmfEvents& handler, std::uint16_t track, bool notes) {
  tick += e.delta;
  if (e.status >= 0xF0 || e.status < 0x80) return false;
  running = e.status;
  if (!notes || (e.status & 0xE0) != 0x80) return false;
  // Ons and offs alternate, which a branch cannot guess: `&`, not `&&`.
  const bool on = ((e.status & 0xF0) == 0x90) & (e.data[1] != 0);
  handler.OnNote(track, e.status & 0x0F, e.data[0], on, tick);
  return true;
}

bool SmfDecoder::TakeData(const smf::Event& e, Input& in, const std::uint8_t* limit) {
  const std::uint64_t tick = tick_ + e.delta;
  const bool meta = e.status == 0xFF;
  const bool keep = meta && WantsMeta(e.type);
  if (e.length <= static_cast<std::uint64_t>(limit - in.p)) {
    const std::uint8_t* const data = in.p;
    in.p += e.length;
    tick_ = tick;
    if (meta && e.type == kEndOfTrack) {
      EndTrack(in.At());
      return false;
    }
    if (keep && !(e.type == kSetTempo && e.length < 3)) {
      events_.OnMeta(e.type, tick, {data, e.type == kSetTempo ? 3 : std::size_t{e.length}});
    }
    return true;
  }
  if (in.OffsetOf(limit) == chunkEnd_) {
    // Cut by its chunk's end within this block: dropped.
    in.p = limit;
    EndTrack(chunkEnd_);
    return false;
  }
  bodyMeta_ = meta;
  bodyType_ = e.type;
  bodyTick_ = tick;
  bodyEnd_ = in.At() + e.length;
  keepBody_ = keep;
  keepLimit_ = e.type == kSetTempo ? 3 : std::numeric_limits<std::uint32_t>::max();
  body_.clear();
  state_ = State::kBody;
  return false;
}

void SmfDecoder::ReadBody(Input& in) {
  const std::uint8_t* const stop = in.Until(std::min(bodyEnd_, chunkEnd_));
  if (keepBody_ && body_.size() < keepLimit_) {
    const std::size_t keep = std::min<std::size_t>(static_cast<std::size_t>(stop - in.p), keepLimit_ - body_.size());
    body_.insert(body_.end(), in.p, in.p + keep);
  }
  in.p = stop;
  const std::uint64_t at = in.At();
  if (at == bodyEnd_) {
    tick_ = bodyTick_;
    state_ = State::kEvents;
    if (bodyMeta_ && bodyType_ == kEndOfTrack) return EndTrack(at);
    if (keepBody_ && !(bodyType_ == kSetTempo && body_.size() < 3)) events_.OnMeta(bodyType_, tick_, body_);
    keepBody_ = false;
  }
  if (at == chunkEnd_) EndTrack(at);
}

void SmfDecoder::Skip(Input& in) {
  in.p = in.Until(skipTo_);
  if (in.At() == skipTo_) Then(after_);
}

void SmfDecoder::SkipTo(std::uint64_t at, std::uint64_t offset, After after) {
  if (at >= offset) return Then(after);
  skipTo_ = offset;
  after_ = after;
  state_ = State::kSkip;
}

void SmfDecoder::Then(After after) {
  switch (after) {
    case After::kChunk: state_ = State::kChunkHead; return;
    case After::kRiffChunk: state_ = State::kRiffChunkHead; return;
    case After::kTrackCount:
      // The header's count bounds the walk: what follows the last track is
      // not read as music.
      if (tracksSeen_ == header_.trackCount) {
        outcome_ = Outcome::kDecoded;
        state_ = State::kDone;
      } else {
        state_ = State::kChunkHead;
      }
      return;
  }
}

void SmfDecoder::EndTrack(std::uint64_t at) {
  trackOpen_ = false;
  fileLastTick_ = std::max(fileLastTick_, tick_);
  events_.OnTrackEnd();
  SkipTo(at, chunkEnd_, After::kTrackCount);
}

void SmfDecoder::EndOfData() {
  if (trackOpen_) EndTrack(chunkEnd_);
  if (outcome_ == Outcome::kDecoding) {
    if (headerSeen_) {
      outcome_ = Outcome::kDecoded;
    } else {
      outcome_ = sawMagic_ ? Outcome::kShortHeader : Outcome::kNoHeader;
    }
  }
  carried_ = 0;
  state_ = State::kDone;
}

void SmfDecoder::Finish() {
  if (state_ != State::kDone) EndOfData();
}

}  // namespace verslab::timed
