/*
 * Copies the lyric out of the track chunks by walking the reader's bytes once, with two paths that
 * must treat every event alike. WalkBuffered handles what lies whole in the reader's block, and
 * ScanStep goes byte by byte where a refill is needed. WalkChunk alternates them until the chunk's
 * length is used up. Both feed text bytes to the character rule, whose lyricTrack_ carries over
 * from chunk to chunk.
 */
#include "engine/lyric_scanner.h"

#include <algorithm>
#include <cstring>

namespace verslab {

namespace {
constexpr std::uint8_t kMetaEvent = 0xFF;
constexpr std::uint8_t kTextEvent = 0x01;
}  // namespace

Status LyricScanner::ScanTracks() {
  if (Status s = reader_.ReadBytes(10); !s.ok()) return s;  // type, length, format
  if (Status s = Take(); !s.ok()) return s;
  // High byte first: 01 02 gives 256 + 2 = 258 tracks.
  trackCount_ = static_cast<std::uint16_t>(reader_.CurrentByte() << 8);
  if (Status s = Take(); !s.ok()) return s;
  trackCount_ = static_cast<std::uint16_t>(trackCount_ + reader_.CurrentByte());
  if (Status s = reader_.ReadBytes(2); !s.ok()) return s;  // division
  lyricTrack_ = 0;
  // A wider counter, so that a count of 65535 ends instead of wrapping.
  for (std::uint32_t n = 1; n <= trackCount_; ++n) {
    // Counts from 1, so that no chunk matches lyricTrack_ while it is 0 and text before the first
    // backslash is dropped.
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
    // The cast drops the higher bytes as they shift out: 00 01 00 05 leaves 5.
    trackLength_ = static_cast<std::uint16_t>((trackLength_ << 8) + reader_.CurrentByte());
  }
  // The 1-based place of the next byte, so a chunk of length 0 ends at once.
  trackPos_ = 1;
  while (trackPos_ <= trackLength_) {
    if (Status s = WalkBuffered(); !s.ok()) return s;
    // What the buffer cannot finish: a refill, or an event across its end.
    if (trackPos_ <= trackLength_) {
      if (Status s = ScanStep(); !s.ok()) return s;
    }
  }
  return {};
}

Status LyricScanner::WalkBuffered() {
  const std::span<const std::uint8_t> ahead = reader_.Buffered();
  const std::uint8_t* const begin = ahead.data();
  const std::uint8_t* const end = begin + ahead.size();
  const std::uint8_t* p = begin;
  std::uint32_t pos = trackPos_;
  Status status;
  while (pos <= trackLength_ && p != end) {
    // A scan step on a byte other than 0xFF only consumes it: runs of them
    // within the chunk are passed over at once.
    const std::size_t reach = std::min<std::size_t>(static_cast<std::size_t>(end - p), trackLength_ - pos + 1);
    // The search stops at the chunk's end: with length 10 and pos 4, at most 7 bytes are looked
    // at.
    const auto* meta = static_cast<const std::uint8_t*>(std::memchr(p, kMetaEvent, reach));
    if (meta == nullptr) {
      p += reach;
      pos += static_cast<std::uint32_t>(reach);
      continue;
    }
    pos += static_cast<std::uint32_t>(meta - p);
    p = meta;
    if (end - p < 2) break;
    // The second byte is used up even when it is another FF, so FF FF 01 starts no text.
    if (p[1] != kTextEvent) {  // 0xFF and the byte after it, whatever it is
      p += 2;
      pos += 2;
      continue;
    }
    // The text must lie whole in the buffer: n = 5 takes 8 bytes. Otherwise p stays on the FF, and
    // ScanStep reads the event from its start across the refill.
    if (end - p < 3 || end - p < 3 + p[2]) break;
    textLength_ = p[2];
    const std::span<const std::uint8_t> text(p + 3, textLength_);
    p += 3 + textLength_;
    pos += 3u + textLength_;
    status = ApplyCharacterRule(text);
    if (!status.ok()) break;
  }
  // SkipBuffered needs at least 1, since it reads the byte before the new position.
  if (p != begin) reader_.SkipBuffered(static_cast<std::size_t>(p - begin));
  trackPos_ = pos;
  return status;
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
  // Not bounded by trackLength_: a text running over moves trackPos_ past it, which ends
  // WalkChunk's loop.
  for (std::uint16_t i = 0; i < textLength_; ++i) {
    if (Status s = Take(); !s.ok()) return s;
    ++trackPos_;
    if (Status s = ApplyCharacterRule(reader_.CurrentByte()); !s.ok()) return s;
  }
  return {};
}

Status LyricScanner::ApplyCharacterRule(std::span<const std::uint8_t> text) {
  // A byte puts two at most.
  if (2 * text.size() < out_.Room()) {
    // The strict comparison keeps a byte free: 20 text bytes put at most 40 and need room for 41,
    // so no block write falls due here.
    for (const std::uint8_t b : text) (void)ApplyCharacterRule<false>(b);
    return {};
  }
  for (const std::uint8_t b : text) {
    if (Status s = ApplyCharacterRule(b); !s.ok()) return s;
  }
  return {};
}

Status LyricScanner::WriteTrailer() {
  for (int i = 0; i < 3; ++i) {
    if (Status s = StepTest(out_.PutLineEnd()); !s.ok()) return s;
  }
  if (Status s = StepTest(out_.PutText(TrailerLine)); !s.ok()) return s;
  // Kept apart from the next put, because StepTest records the line as the place of failure.
  if (Status s = StepTest(out_.PutLineEnd()); !s.ok()) return s;
  return StepTest(out_.PutLineEnd());
}

Status ExtractLyric(BlockReader& reader, LyricScanner& scanner) {
  if (Status s = reader.OpenReader(); !s.ok()) return s;
  if (Status s = scanner.ScanTracks(); !s.ok()) return s;
  if (Status s = scanner.WriteTrailer(); !s.ok()) return s;
  // Reached only on success; after a failed step the reader still holds its buffer.
  reader.CloseReader();
  return {};
}

}  // namespace verslab
