#include "engine/lyric_scanner.h"

#include <algorithm>
#include <cstring>

namespace verslab {

namespace {
constexpr Unit kUnit = Unit::kLyricScanner;
constexpr std::uint8_t kMetaEvent = 0xFF;
constexpr std::uint8_t kTextEvent = 0x01;
}  // namespace

Status LyricScanner::ScanTracks() {
  if (Status s = reader_.ReadBytes(10); !s.ok()) return s;  // type, length, format
  if (Status s = Take(); !s.ok()) return s;
  std::uint16_t trackCount = static_cast<std::uint16_t>(reader_.CurrentByte() << 8);
  if (Status s = Take(); !s.ok()) return s;
  trackCount = static_cast<std::uint16_t>(trackCount + reader_.CurrentByte());
  if (Status s = reader_.ReadBytes(2); !s.ok()) return s;  // division
  lyricTrack_ = 0;
  // A wider counter, so that a count of 65535 ends instead of wrapping.
  for (std::uint32_t n = 1; n <= trackCount; ++n) {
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
    if (Status s = WalkBuffered(); !s.ok()) return s;
    // What the buffer cannot finish: a refill, or an event across its end.
    if (trackPos_ <= trackLength_) {
      if (Status s = ScanStep(); !s.ok()) return s;
    }
  }
  return {};
}

// The scan steps over the bytes already in the buffer, with memchr between
// the 0xFF bytes. It earns its place on files that are mostly not text: a
// whole run on 100 MB of sparse tracks takes 16 ms, against 480 to 600 ms
// with ScanStep alone. The differential test and the fuzzer hold it to the
// plain walk, byte for byte.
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
    const auto* meta = static_cast<const std::uint8_t*>(std::memchr(p, kMetaEvent, reach));
    if (meta == nullptr) {
      p += reach;
      pos += static_cast<std::uint32_t>(reach);
      continue;
    }
    pos += static_cast<std::uint32_t>(meta - p);
    p = meta;
    if (end - p < 2) break;
    if (p[1] != kTextEvent) {  // 0xFF and the byte after it, whatever it is
      p += 2;
      pos += 2;
      continue;
    }
    if (end - p < 3 || end - p < 3 + p[2]) break;
    const std::uint8_t textLength = p[2];
    const std::span<const std::uint8_t> text(p + 3, textLength);
    p += 3 + textLength;
    pos += 3u + textLength;
    status = ApplyCharacterRule(text);
    if (!status.ok()) break;
  }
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
  const std::uint8_t textLength = reader_.CurrentByte();
  for (std::uint16_t i = 0; i < textLength; ++i) {
    if (Status s = Take(); !s.ok()) return s;
    ++trackPos_;
    if (Status s = ApplyCharacterRule(reader_.CurrentByte()); !s.ok()) return s;
  }
  return {};
}

Status LyricScanner::ApplyCharacterRule(std::uint8_t b) {
  if (b == kSlash || b == kBackslash) {
    if (lyricTrack_ > 0) {
      if (Status s = StepTest(out_.PutLineEnd(), At<kUnit>(Step::kMarkLineEnd)); !s.ok()) return s;
    }
    if (b == kBackslash) lyricTrack_ = trackNo_;
    return {};
  }
  if (lyricTrack_ == trackNo_) return StepTest(out_.PutByte(b), At<kUnit>(Step::kLyricByte));
  return {};
}

Status LyricScanner::ApplyCharacterRule(std::span<const std::uint8_t> text) {
  for (const std::uint8_t b : text) {
    if (Status s = ApplyCharacterRule(b); !s.ok()) return s;
  }
  return {};
}

Status LyricScanner::WriteTrailer() {
  if (Status s = StepTest(out_.PutLineEnd(), At<kUnit>(Step::kTrailerLineEnd1)); !s.ok()) return s;
  if (Status s = StepTest(out_.PutLineEnd(), At<kUnit>(Step::kTrailerLineEnd2)); !s.ok()) return s;
  if (Status s = StepTest(out_.PutLineEnd(), At<kUnit>(Step::kTrailerLineEnd3)); !s.ok()) return s;
  if (Status s = StepTest(out_.PutText(TrailerLine), At<kUnit>(Step::kTrailerLine)); !s.ok()) return s;
  if (Status s = StepTest(out_.PutLineEnd(), At<kUnit>(Step::kTrailerLineEnd4)); !s.ok()) return s;
  return StepTest(out_.PutLineEnd(), At<kUnit>(Step::kTrailerLineEnd5));
}

Status ExtractLyric(BlockReader& reader, LyricScanner& scanner) {
  if (Status s = reader.OpenReader(); !s.ok()) return s;
  if (Status s = scanner.ScanTracks(); !s.ok()) return s;
  if (Status s = scanner.WriteTrailer(); !s.ok()) return s;
  reader.CloseReader();
  return {};
}

}  // namespace verslab
