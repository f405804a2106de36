#include "support/kar_builder.h"

namespace verslab::testing {

void AppendVarLength(Bytes& out, std::uint32_t value) {
  std::uint8_t groups[5];
  int n = 0;
  do {
    groups[n++] = static_cast<std::uint8_t>(value & 0x7F);
    value >>= 7;
  } while (value > 0);
  while (n > 1) out.push_back(static_cast<std::uint8_t>(groups[--n] | 0x80));
  out.push_back(groups[0]);
}

void AppendBigEndian(Bytes& out, std::uint32_t value, int width) {
  for (int shift = 8 * (width - 1); shift >= 0; shift -= 8) {
    out.push_back(static_cast<std::uint8_t>(value >> shift));
  }
}

Bytes BytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

Bytes HeaderChunk(std::uint16_t format, std::uint16_t trackCount, std::uint16_t division) {
  Bytes out = BytesOf("MThd");
  AppendBigEndian(out, 6, 4);
  AppendBigEndian(out, format, 2);
  AppendBigEndian(out, trackCount, 2);
  AppendBigEndian(out, division, 2);
  return out;
}

Bytes TrackChunk(const Bytes& events) {
  Bytes out = BytesOf("MTrk");
  AppendBigEndian(out, static_cast<std::uint32_t>(events.size()), 4);
  out.insert(out.end(), events.begin(), events.end());
  return out;
}

TrackBuilder& TrackBuilder::Meta(std::uint8_t type, std::string_view text, std::uint32_t delta) {
  AppendVarLength(events_, delta);
  events_.push_back(0xFF);
  events_.push_back(type);
  AppendVarLength(events_, static_cast<std::uint32_t>(text.size()));
  events_.insert(events_.end(), text.begin(), text.end());
  return *this;
}

TrackBuilder& TrackBuilder::TextInPieces(std::string_view text, std::size_t piece) {
  for (std::size_t at = 0; at < text.size(); at += piece) Text(text.substr(at, piece));
  return *this;
}

TrackBuilder& TrackBuilder::Note(std::uint8_t key, std::uint32_t duration, std::uint32_t delta) {
  AppendVarLength(events_, delta);
  events_.insert(events_.end(), {0x90, key, 0x64});
  AppendVarLength(events_, duration);
  events_.insert(events_.end(), {0x80, key, 0x40});
  return *this;
}

TrackBuilder& TrackBuilder::Raw(const Bytes& bytes) {
  events_.insert(events_.end(), bytes.begin(), bytes.end());
  return *this;
}

Bytes TrackBuilder::Chunk() const {
  Bytes events = events_;
  events.insert(events.end(), {0x00, 0xFF, 0x2F, 0x00});
  return TrackChunk(events);
}

Bytes KarFile(const std::vector<Bytes>& tracks, std::uint16_t format) {
  Bytes out = HeaderChunk(format, static_cast<std::uint16_t>(tracks.size()));
  for (const Bytes& t : tracks) out.insert(out.end(), t.begin(), t.end());
  return out;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

}  // namespace verslab::testing
