#include "timed/smf_decoder.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace verslab::timed {

namespace {

std::uint32_t BigEndian32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

std::uint16_t BigEndian16(const std::uint8_t* p) { return static_cast<std::uint16_t>((p[0] << 8) | p[1]); }

// Data bytes after a channel status: program change and channel pressure
// take one, the others two.
std::uint8_t DataBytesOf(std::uint8_t status) {
  const std::uint8_t kind = status & 0xF0;
  return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
}

// System common messages have no place in a file, but their lengths are
// known: passing them over keeps the rest of the track in step.
std::uint8_t SystemDataBytesOf(std::uint8_t status) {
  if (status == 0xF2) return 2;
  if (status == 0xF1 || status == 0xF3) return 1;
  return 0;
}

}  // namespace

void SmfDecoder::Feed(std::span<const std::uint8_t> block) {
  const std::uint8_t* p = block.data();
  const std::uint8_t* const end = p + block.size();
  while (p != end && state_ != State::kDone) {
    ++steps_;
    const auto ahead = static_cast<std::uint64_t>(end - p);
    switch (state_) {
      case State::kHeaderHead:
        head_[headFill_++] = *p++;
        if (headFill_ < 8) break;
        if (std::memcmp(head_, "MThd", 4) != 0) {
          outcome_ = Outcome::kNoHeader;
          state_ = State::kDone;
        } else if (BigEndian32(head_ + 4) < 6) {
          outcome_ = Outcome::kShortHeader;
          state_ = State::kDone;
        } else {
          skipLeft_ = BigEndian32(head_ + 4);
          headFill_ = 0;
          state_ = State::kHeaderBody;
        }
        break;
      case State::kHeaderBody:
        if (headFill_ < 6) {
          head_[headFill_++] = *p++;
          --skipLeft_;
          if (headFill_ == 6) {
            header_ = {BigEndian16(head_), BigEndian16(head_ + 2), BigEndian16(head_ + 4)};
            headerSeen_ = true;
            events_.OnHeader(header_);
          }
        } else {  // a longer header's extra bytes
          const std::uint64_t n = std::min(ahead, skipLeft_);
          p += n;
          skipLeft_ -= n;
        }
        if (skipLeft_ == 0) AfterChunk();
        break;
      case State::kChunkHead:
        head_[headFill_++] = *p++;
        if (headFill_ < 8) break;
        headFill_ = 0;
        if (std::memcmp(head_, "MTrk", 4) == 0) {
          ++tracksSeen_;
          events_.OnTrackStart(tracksSeen_);
          trackOpen_ = true;
          chunkLeft_ = BigEndian32(head_ + 4);
          tick_ = 0;
          running_ = 0;
          BeginVlq(State::kDelta);
          if (chunkLeft_ == 0) EndTrack();
        } else {
          skipLeft_ = BigEndian32(head_ + 4);
          if (skipLeft_ > 0) state_ = State::kSkipChunk;
        }
        break;
      case State::kSkipChunk: {
        const std::uint64_t n = std::min(ahead, skipLeft_);
        p += n;
        skipLeft_ -= n;
        if (skipLeft_ == 0) state_ = State::kChunkHead;
        break;
      }
      case State::kBody: {
        const std::uint64_t n = std::min({ahead, skipLeft_, chunkLeft_});
        if (keepBody_ && body_.size() < keepLimit_) {
          const std::uint64_t keep = std::min<std::uint64_t>(n, keepLimit_ - body_.size());
          body_.insert(body_.end(), p, p + keep);
        }
        p += n;
        skipLeft_ -= n;
        chunkLeft_ -= n;
        if (skipLeft_ == 0) EndEvent();
        if (trackOpen_ && chunkLeft_ == 0) EndTrack();
        break;
      }
      case State::kTrackRest: {
        const std::uint64_t n = std::min(ahead, chunkLeft_);
        p += n;
        chunkLeft_ -= n;
        if (chunkLeft_ == 0) AfterChunk();
        break;
      }
      case State::kDone:
        break;
      default:  // the one-byte steps of a track's events
        --chunkLeft_;
        TrackByte(*p++);
        if (trackOpen_ && chunkLeft_ == 0) EndTrack();
        break;
    }
  }
}

void SmfDecoder::TrackByte(std::uint8_t b) {
  bool done = false;
  switch (state_) {
    case State::kDelta:
      if (!VlqByte(b, done)) return EndTrack();
      if (done) {
        tick_ += vlq_;
        state_ = State::kStatus;
      }
      return;
    case State::kStatus:
      if (b == 0xFF) {
        state_ = State::kMetaType;
      } else if (b == 0xF0 || b == 0xF7) {
        BeginVlq(State::kSysexLength);
      } else if (b >= 0x80) {
        // Meta and system exclusive events leave running status alone: files
        // that lean on it after them are common, and stay readable.
        if (b < 0xF0) running_ = b;
        dataLeft_ = b < 0xF0 ? DataBytesOf(b) : SystemDataBytesOf(b);
        if (dataLeft_ > 0) {
          state_ = State::kChannelData;
        } else {
          BeginVlq(State::kDelta);
        }
      } else if (running_ != 0) {
        dataLeft_ = static_cast<std::uint8_t>(DataBytesOf(running_) - 1);
        if (dataLeft_ > 0) {
          state_ = State::kChannelData;
        } else {
          BeginVlq(State::kDelta);
        }
      } else {
        BeginVlq(State::kDelta);  // a data byte with nothing to belong to
      }
      return;
    case State::kChannelData:
      if (--dataLeft_ == 0) BeginVlq(State::kDelta);
      return;
    case State::kSysexLength:
      if (!VlqByte(b, done)) return EndTrack();
      if (done) {
        metaType_ = 0;
        keepBody_ = false;
        StartBody(vlq_);
      }
      return;
    case State::kMetaType:
      metaType_ = b;
      BeginVlq(State::kMetaLength);
      return;
    case State::kMetaLength:
      if (!VlqByte(b, done)) return EndTrack();
      if (done) {
        keepBody_ = WantsMeta(metaType_);
        keepLimit_ = metaType_ == kSetTempo ? 3 : std::numeric_limits<std::uint32_t>::max();
        StartBody(vlq_);
      }
      return;
    default:
      return;
  }
}

bool SmfDecoder::VlqByte(std::uint8_t b, bool& done) {
  vlq_ = (vlq_ << 7) | (b & 0x7Fu);
  ++vlqBytes_;
  done = (b & 0x80) == 0;
  return done || vlqBytes_ < 4;
}

void SmfDecoder::StartBody(std::uint32_t length) {
  body_.clear();
  skipLeft_ = length;
  if (length == 0) {
    EndEvent();
  } else {
    state_ = State::kBody;
  }
}

void SmfDecoder::EndEvent() {
  if (metaType_ == kEndOfTrack) return EndTrack();
  if (keepBody_ && !(metaType_ == kSetTempo && body_.size() < 3)) events_.OnMeta(metaType_, tick_, body_);
  keepBody_ = false;
  BeginVlq(State::kDelta);
}

void SmfDecoder::EndTrack() {
  trackOpen_ = false;
  events_.OnTrackEnd();
  if (chunkLeft_ > 0) {
    state_ = State::kTrackRest;
  } else {
    AfterChunk();
  }
}

void SmfDecoder::AfterChunk() {
  // The header's count bounds the walk: what follows the last track is not
  // read as music.
  if (tracksSeen_ == header_.trackCount) {
    outcome_ = Outcome::kDecoded;
    state_ = State::kDone;
  } else {
    headFill_ = 0;
    state_ = State::kChunkHead;
  }
}

void SmfDecoder::Finish() {
  if (trackOpen_) {
    chunkLeft_ = 0;
    EndTrack();
  }
  if (outcome_ == Outcome::kDecoding) {
    if (headerSeen_) {
      outcome_ = Outcome::kDecoded;
    } else {
      const bool startsAsMidi = state_ != State::kHeaderHead || (headFill_ >= 4 && std::memcmp(head_, "MThd", 4) == 0);
      outcome_ = startsAsMidi ? Outcome::kShortHeader : Outcome::kNoHeader;
    }
  }
  state_ = State::kDone;
}

}  // namespace verslab::timed
