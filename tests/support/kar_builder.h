// Builds karaoke MIDI files byte by byte, for fixtures, examples and
// benchmarks. Writes lengths the way the standard does (variable-length
// quantities for delta-times and meta lengths, 32-bit chunk lengths).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace verslab::testing {

using Bytes = std::vector<std::uint8_t>;

void AppendVarLength(Bytes& out, std::uint32_t value);
void AppendBigEndian(Bytes& out, std::uint32_t value, int width);
Bytes BytesOf(std::string_view text);

// The 14-byte header chunk.
Bytes HeaderChunk(std::uint16_t format, std::uint16_t trackCount, std::uint16_t division = 480);
// "MTrk", the 32-bit length of `events`, then `events`.
Bytes TrackChunk(const Bytes& events);

class TrackBuilder {
 public:
  TrackBuilder& Text(std::string_view text, std::uint32_t delta = 0) { return Meta(0x01, text, delta); }
  // `text` as text events of at most `piece` bytes: longer texts would need
  // the two-byte length that the scanner reads as one byte and text.
  TrackBuilder& TextInPieces(std::string_view text, std::size_t piece = 100);
  TrackBuilder& Meta(std::uint8_t type, std::string_view text, std::uint32_t delta = 0);
  // A note-on, then its note-off `duration` ticks later.
  TrackBuilder& Note(std::uint8_t key, std::uint32_t duration, std::uint32_t delta = 0);
  TrackBuilder& Raw(const Bytes& bytes);
  // The events with an end-of-track event, as a track chunk.
  Bytes Chunk() const;
  const Bytes& Events() const { return events_; }

 private:
  Bytes events_;
};

// A header for `tracks.size()` chunks, then the chunks.
Bytes KarFile(const std::vector<Bytes>& tracks, std::uint16_t format = 1);

Bytes Concat(std::initializer_list<Bytes> parts);

}  // namespace verslab::testing
