// LyricScanner: one forward walk over a karaoke MIDI file that writes the
// lyric of its text events, a line end for every slash or backslash, and
// then the fixed trailer block.
//
//   header   4D 54 68 64 | len:4 | fmt:2 | tracks:2 | division:2   (14 bytes)
//   chunk    type:4 | len:4 (low 16 bits used) | events: len bytes
//   text     FF 01 n b1 .. bn        n is one byte; nothing else is decoded
//
// Events are not decoded: FF 01 starts a text wherever the pair stands, and a
// text is taken whole even past its chunk's end. Nothing is validated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "engine/block_reader.h"
#include "engine/lyric_writer.h"
#include "engine/status.h"

namespace verslab {

inline constexpr std::string_view TrailerLine =
    "                <<<  This text was ripped with VERSLAB.  >>> ";
// Three line ends, the trailer line, two line ends: 71 bytes.
inline constexpr std::size_t TrailerBlockSize = 5 * 2 + TrailerLine.size();

class LyricScanner {
 public:
  LyricScanner(BlockReader& reader, LyricWriter& out) : reader_(reader), out_(out) {}

  // Walks the header and every track chunk, writing the lyric.
  Status ScanTracks();
  // Three line ends, the trailer line, two line ends.
  Status WriteTrailer();

  std::uint16_t LyricTrack() const { return lyricTrack_; }

 private:
  Status WalkChunk();
  Status WalkBuffered();
  Status ScanStep();
  // The character rule, for one byte of a text event. Unchecked, for callers
  // that made sure the output block has room: no put can then fill it, so
  // there is no write to fail and none to test.
  template <bool kChecked = true>
  Status ApplyCharacterRule(std::uint8_t b) {
    if (b == kSlash || b == kBackslash) {
      if (lyricTrack_ > 0) {
        if constexpr (kChecked) {
          if (Status s = StepTest(out_.PutLineEnd()); !s.ok()) return s;
        } else {
          out_.Append('\r', '\n');
        }
      }
      if (b == kBackslash) lyricTrack_ = trackNo_;
      return {};
    }
    if (lyricTrack_ == trackNo_) {
      if constexpr (kChecked) return StepTest(out_.PutByte(b));
      out_.Append(b);
    }
    return {};
  }
  Status ApplyCharacterRule(std::span<const std::uint8_t> text);
  Status Take() { return reader_.ReadBytes(1); }

  static constexpr std::uint8_t kSlash = 0x2F;
  static constexpr std::uint8_t kBackslash = 0x5C;

  BlockReader& reader_;
  LyricWriter& out_;
  std::uint16_t trackCount_ = 0;
  std::uint16_t trackNo_ = 0;
  std::uint16_t trackLength_ = 0;
  // Passes a chunk's end by at most one text event (258 bytes): never wraps.
  std::uint32_t trackPos_ = 0;
  std::uint16_t textLength_ = 0;
  // 0 until the first backslash; then the chunk of the latest one. Unsigned,
  // so that every chunk number up to 65535 can hold the lyric.
  std::uint16_t lyricTrack_ = 0;
};

// A run's extraction, in its order: OpenReader, ScanTracks, WriteTrailer,
// CloseReader. Returns the first failed step; the lyric's last, incomplete
// block stays in the writer until the caller closes the lyric file.
Status ExtractLyric(BlockReader& reader, LyricScanner& scanner);

}  // namespace verslab
