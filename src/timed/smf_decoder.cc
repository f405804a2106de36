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

// Passes over as many of `left` bytes as are `ahead`.
void PassOver(const std::uint8_t*& p, std::uint64_t ahead, std::uint64_t& left) {
  const std::uint64_t n = std::min(ahead, left);
  p += n;
  left -= n;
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
          PassOver(p, ahead, skipLeft_);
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
      case State::kSkipChunk:
        PassOver(p, ahead, skipLeft_);
        if (skipLeft_ == 0) state_ = State::kChunkHead;
        break;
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
      case State::kTrackRest:
        PassOver(p, ahead, chunkLeft_);
        if (chunkLeft_ == 0) AfterChunk();
        break;
      case State::kDone:
        break;
      default:  // the one-byte steps of a track's events
        if (state_ == State::kDelta && vlqBytes_ == 0) {  // at an event's start
          const std::uint8_t* const after = DecodeWhole(p, end);
          if (after != p) {
            p = after;
            if (trackOpen_ && chunkLeft_ == 0) EndTrack();
            break;
          }
        }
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
        status_ = b;
        dataLeft_ = b < 0xF0 ? DataBytesOf(b) : SystemDataBytesOf(b);
        if (dataLeft_ > 0) {
          state_ = State::kChannelData;
        } else {
          BeginVlq(State::kDelta);
        }
      } else if (running_ != 0) {
        status_ = running_;
        data_[0] = b;
        dataLeft_ = static_cast<std::uint8_t>(DataBytesOf(running_) - 1);
        if (dataLeft_ == 0) ChannelMessage(status_, data_);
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
      data_[(status_ < 0xF0 ? DataBytesOf(status_) : SystemDataBytesOf(status_)) - dataLeft_] = b;
      if (--dataLeft_ == 0) {
        if (status_ < 0xF0) ChannelMessage(status_, data_);
        BeginVlq(State::kDelta);
      }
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

const std::uint8_t* SmfDecoder::DecodeWhole(const std::uint8_t* p, const std::uint8_t* end) {
  const std::uint8_t* const start = p;
  const std::uint8_t* const limit = p + std::min<std::uint64_t>(static_cast<std::uint64_t>(end - p), chunkLeft_);
  while (p != limit) {
    const std::uint8_t* q = p;
    std::uint32_t delta = 0;
    std::uint8_t b = 0;
    int length = 0;
    do {
      b = *q++;
      delta = (delta << 7) | (b & 0x7Fu);
      ++length;
    } while ((b & 0x80) != 0 && length < 4 && q != limit);
    if ((b & 0x80) != 0 || q == limit) break;
    std::uint8_t status = *q;
    std::size_t data = 0;
    if (status == 0xFF) {
      if (limit - q < 3) break;
      const std::uint8_t type = q[1];
      q += 2;
      std::uint32_t size = 0;
      length = 0;
      do {
        b = *q++;
        size = (size << 7) | (b & 0x7Fu);
        ++length;
      } while ((b & 0x80) != 0 && length < 4 && q != limit);
      if ((b & 0x80) != 0 || type == kEndOfTrack || static_cast<std::uint64_t>(limit - q) < size) break;
      tick_ += delta;
      if (WantsMeta(type) && !(type == kSetTempo && size < 3)) {
        events_.OnMeta(type, tick_, {q, type == kSetTempo ? 3 : std::size_t{size}});
      }
      q += size;
    } else {
      if (status >= 0xF0 || (status < 0x80 && running_ == 0)) break;
      if (status >= 0x80) {
        running_ = status;
        ++q;
      }
      data = DataBytesOf(running_);
      if (static_cast<std::size_t>(limit - q) < data) break;
      tick_ += delta;
      ChannelMessage(running_, q);
      q += data;
    }
    ++steps_;
    p = q;
  }
  chunkLeft_ -= static_cast<std::uint64_t>(p - start);
  return p;
}

bool SmfDecoder::VlqByte(std::uint8_t b, bool& done) {
  vlq_ = (vlq_ << 7) | (b & 0x7Fu);
  ++vlqBytes_;
  done = (b & 0x80) == 0;
  return done || vlqBytes_ < 4;
}

void SmfDecoder::ChannelMessage(std::uint8_t status, const std::uint8_t* data) {
  const std::uint8_t kind = status & 0xF0;
  if (kind != 0x90 && kind != 0x80) return;
  events_.OnNote(tracksSeen_, status & 0x0F, data[0], kind == 0x90 && data[1] != 0, tick_);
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
