#include "engine/lyric_scanner.h"

#include <algorithm>
#include <cstring>

namespace verslab {

namespace {
constexpr std::uint8_t kMetaEvent = 0xFF;
constexpr std::uint8_t kTextEvent = 0x01;
constexpr std::uint8_t kSlash = 0x2F;
constexpr std::uint8_t kBackslash = 0x5C;
}  // namespace

Status LyricScanner::ScanTracks() {
  if (Status s = reader_.ReadBytes(10); !s.ok()) return s;  // type, length, format
  if (Status s = Take(); !s.ok()) return s;
  trackCount_ = static_cast<std::uint16_t>(reader_.CurrentByte() << 8);
  if (Status s = Take(); !s.ok()) return s;
  trackCount_ = static_cast<std::uint16_t>(trackCount_ + reader_.CurrentByte());
  if (Status s = reader_.ReadBytes(2); !s.ok()) return s;  // division
  lyricTrack_ = 0;
  // A wider counter, so that a count of 65535 ends instead of wrapping.
  for (std::uint32_t n = 1; n <= trackCount_; ++n) {
    trackNo_ = static_cast<std::uint16_t>(n);
    if (Status s = WalkChunk(); !s.ok()) return s;
  }
  return {};
}

Status LyricScanner::WalkChunk() {
  if (Status s = reader_.ReadBytes(4); !s.ok()) return s;  // chunk type
  trackLength_ = 0;
  for (int i = 0; i < 4; ++i) {
    if (Status s = Take(); !s.ok()) return s;
    trackLength_ = static_cast<std::uint16_t>((trackLength_ << 8) + reader_.CurrentByte());
  }
  trackPos_ = 1;
  while (trackPos_ <= trackLength_) {
    // A scan step on a byte other than 0xFF only consumes it, so a run of
    // them within the chunk and the buffer is passed over at once.
    const std::span<const std::uint8_t> ahead = reader_.Buffered();
    const std::size_t reach = std::min<std::size_t>(ahead.size(), trackLength_ - trackPos_ + 1);
    const void* meta = std::memchr(ahead.data(), kMetaEvent, reach);
    const std::size_t plain =
        meta != nullptr ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(meta) - ahead.data())
                        : reach;
    if (plain > 0) {
      reader_.SkipBuffered(plain);
      trackPos_ += static_cast<std::uint32_t>(plain);
      continue;
    }
    if (Status s = ScanStep(); !s.ok()) return s;
  }
  return {};
}

Status LyricScanner::ScanStep() {
  if (Status s = Take(); !s.ok()) return s;
  ++trackPos_;
  if (reader_.CurrentByte() != kMetaEvent) return {};
  if (Status s = Take(); !s.ok()) return s;
  ++trackPos_;
  if (reader_.CurrentByte() != kTextEvent) return {};
  if (Status s = Take(); !s.ok()) return s;
  ++trackPos_;
  textLength_ = reader_.CurrentByte();
  for (std::uint16_t i = 0; i < textLength_; ++i) {
    if (Status s = Take(); !s.ok()) return s;
    ++trackPos_;
    if (Status s = ApplyCharacterRule(reader_.CurrentByte()); !s.ok()) return s;
  }
  return {};
}

Status LyricScanner::ApplyCharacterRule(std::uint8_t b) {
  if (b == kSlash || b == kBackslash) {
    if (lyricTrack_ > 0) {
      if (Status s = StepTest(out_.PutLineEnd(), Segment::kLyricScanner); !s.ok()) return s;
    }
    if (b == kBackslash) lyricTrack_ = trackNo_;
    return {};
  }
  if (lyricTrack_ == trackNo_) return StepTest(out_.PutByte(b), Segment::kLyricScanner);
  return {};
}

Status LyricScanner::WriteTrailer() {
  for (int i = 0; i < 3; ++i) {
    if (Status s = StepTest(out_.PutLineEnd(), Segment::kLyricScanner); !s.ok()) return s;
  }
  if (Status s = StepTest(out_.PutText(TrailerLine), Segment::kLyricScanner); !s.ok()) return s;
  if (Status s = StepTest(out_.PutLineEnd(), Segment::kLyricScanner); !s.ok()) return s;
  return StepTest(out_.PutLineEnd(), Segment::kLyricScanner);
}

}  // namespace verslab
