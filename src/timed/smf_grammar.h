// The pieces of a Standard MIDI File, each read from bytes that may stop
// short of it: a piece is whole, needs more bytes than there are, or is
// damaged past reading. Pure and inline, for the decoder's inner loop; the
// decoder alone says what a shortage means (a block's end, or a chunk's).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace verslab::timed::smf {

enum class Read : std::uint8_t { kWhole, kMore, kDamaged };

inline std::uint32_t BigEndian32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}
inline std::uint16_t BigEndian16(const std::uint8_t* p) { return static_cast<std::uint16_t>((p[0] << 8) | p[1]); }
inline std::uint32_t LittleEndian32(const std::uint8_t* p) {
  return (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
}

// type:4 len:4, the length big-endian in a MIDI file, little-endian in RIFF.
constexpr std::size_t kChunkHeadBytes = 8;
struct ChunkHead {
  const std::uint8_t* type;
  std::uint32_t length;
  bool Is(const char (&name)[5]) const { return std::memcmp(type, name, 4) == 0; }
};
inline ChunkHead MidiChunkHead(const std::uint8_t* p) { return {p, BigEndian32(p + 4)}; }
inline ChunkHead RiffChunkHead(const std::uint8_t* p) { return {p, LittleEndian32(p + 4)}; }

// Whether the bytes ahead are known to hold the longest piece: then no
// read checks for the end, which the decoder's inner loop needs; the
// pieces are the same either way.
enum class Room : bool { kUnknown, kEnough };

// Seven bits a byte, most significant first, the top bit set on all but
// the last; more than four bytes is damage (the format's own bound).
template <Room kRoom>
inline Read ReadVlq(const std::uint8_t*& p, const std::uint8_t* end, std::uint32_t& value) {
  const std::uint8_t* q = p;
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) {
    if (kRoom == Room::kUnknown && q == end) return Read::kMore;
    const std::uint8_t b = *q++;
    v = (v << 7) | (b & 0x7Fu);
    if (b < 0x80) {
      value = v;
      p = q;
      return Read::kWhole;
    }
  }
  p = q;
  return Read::kDamaged;
}

// An event up to its data: the whole of a channel or system common
// message, a meta or system exclusive event's head (its `length` bytes of
// data follow).
struct Event {
  std::uint32_t delta = 0;
  std::uint8_t status = 0;  // 0: a data byte with no running status, passed over
  std::uint8_t type = 0;    // of a meta event
  std::uint8_t data[2] = {};
  std::uint32_t length = 0;
  bool hasData = false;  // a meta or system exclusive event
};
// delta 4, FF, type, length 4.
constexpr std::size_t kLongestEventHead = 10;
// What Room::kEnough promises: the longest head, more than the usual
// message's five bytes at most.
constexpr std::size_t kEnoughRoom = kLongestEventHead;

// Program change and channel pressure take one data byte, the others two.
inline std::size_t DataBytesOf(std::uint8_t status) { return (status & 0xE0) == 0xC0 ? 1 : 2; }

// System common messages have no place in a file, but their lengths are
// known: passing them over keeps the rest of the track in step.
inline std::size_t SystemDataBytesOf(std::uint8_t status) {
  if (status == 0xF2) return 2;
  if (status == 0xF1 || status == 0xF3) return 1;
  return 0;
}

// FF type len:vlq
template <Room kRoom>
inline Read ReadMeta(const std::uint8_t*& p, const std::uint8_t* end, Event& e) {
  if (kRoom == Room::kUnknown && end - p < 2) return Read::kMore;
  e.status = 0xFF;
  e.hasData = true;
  e.type = p[1];
  p += 2;
  return ReadVlq<kRoom>(p, end, e.length);
}

// F0/F7 len:vlq
template <Room kRoom>
inline Read ReadSysex(const std::uint8_t*& p, const std::uint8_t* end, Event& e) {
  e.status = *p++;
  e.hasData = true;
  return ReadVlq<kRoom>(p, end, e.length);
}

// A channel message, in running status or not; a system common message;
// or a data byte with nothing to belong to. Meta and system exclusive
// events leave running status alone: files that lean on it after them are
// common, and stay readable.
template <Room kRoom>
inline Read ReadMessage(const std::uint8_t*& p, const std::uint8_t* end, std::uint8_t running, Event& e) {
  const std::uint8_t* q = p;
  std::uint8_t status = *q;
  std::size_t data = 0;
  if (status >= 0x80) {
    ++q;
    data = status < 0xF0 ? DataBytesOf(status) : SystemDataBytesOf(status);
  } else if (running != 0) {
    status = running;
    data = DataBytesOf(running);
  } else {
    e.status = 0;
    p = q + 1;
    return Read::kWhole;
  }
  if (kRoom == Room::kUnknown && static_cast<std::size_t>(end - q) < data) return Read::kMore;
  e.status = status;
  if (kRoom == Room::kEnough || data > 0) e.data[0] = q[0];
  if (kRoom == Room::kEnough || data > 1) e.data[1] = q[1];
  p = q + data;
  return Read::kWhole;
}

// The usual event where there is room: a channel message after a delta of
// one byte or two, read without a check for the end. Anything else is left
// to the pieces above; reading in blocks of every size holds the two to the
// same events. Plain branches here beat a branchless read of one word, on
// the corpus (about a third less time for the decoder alone) and in
// WebAssembly, since a file's events tend to repeat their shape.
[[gnu::always_inline]] inline bool ReadUsualMessage(const std::uint8_t*& p, std::uint8_t running, Event& e) {
  const std::uint8_t* q = p;
  std::uint32_t delta = *q++;
  if (delta >= 0x80) {
    const std::uint32_t low = *q++;
    if (low >= 0x80) return false;  // three bytes or more
    delta = (delta & 0x7Fu) << 7 | low;
  }
  std::uint8_t status = *q;
  if (status >= 0x80) {
    if (status >= 0xF0) return false;
    ++q;
  } else if (running != 0) {
    status = running;
  } else {
    return false;
  }
  e.delta = delta;
  e.status = status;
  e.data[0] = q[0];
  e.data[1] = q[1];
  p = q + DataBytesOf(status);
  return true;
}

// delta:vlq then a message or the head of a meta or system exclusive event.
// `p` moves past what was read where it is whole or damaged.
template <Room kRoom>
inline Read ReadEvent(const std::uint8_t*& p, const std::uint8_t* end, std::uint8_t running, Event& e) {
  if (kRoom == Room::kEnough && ReadUsualMessage(p, running, e)) return Read::kWhole;
  const std::uint8_t* q = p;
  if (const Read r = ReadVlq<kRoom>(q, end, e.delta); r != Read::kWhole) {
    if (r == Read::kDamaged) p = q;
    return r;
  }
  if (kRoom == Room::kUnknown && q == end) return Read::kMore;
  Read r = Read::kWhole;
  const std::uint8_t status = *q;
  if (status < 0xF0) {
    r = ReadMessage<kRoom>(q, end, running, e);
  } else if (status == 0xFF) {
    r = ReadMeta<kRoom>(q, end, e);
  } else if (status == 0xF0 || status == 0xF7) {
    r = ReadSysex<kRoom>(q, end, e);
  } else {
    r = ReadMessage<kRoom>(q, end, running, e);
  }
  if (r != Read::kMore) p = q;
  return r;
}

}  // namespace verslab::timed::smf
