#include "support/random_kar.h"

#include <string>

namespace verslab::testing {

std::string RandomKar::Text() {
  static constexpr char kAlphabet[] = "abcdefgh ,'/\\\\\xFF\x01\r\n";
  std::string t(Below(OneIn(20) ? 256 : 12), ' ');
  for (char& c : t) c = kAlphabet[Below(sizeof kAlphabet - 1)];
  return t;
}

Bytes RandomKar::Events() {
  TrackBuilder t;
  const unsigned count = Below(300);
  for (unsigned i = 0; i < count; ++i) {
    switch (Below(8)) {
      case 0:
      case 1: t.Text(Text(), Below(200)); break;  // long texts get the two-byte length
      case 2: t.Meta(static_cast<std::uint8_t>(Below(8)), Text(), Below(50)); break;
      case 3: t.Raw({0xFF}); break;
      case 4: t.Raw({0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7}); break;
      default: t.Note(static_cast<std::uint8_t>(40 + Below(50)), 1 + Below(900), Below(300));
    }
  }
  return t.Events();
}

Bytes RandomKar::Chunk() {
  const Bytes events = Events();
  std::uint32_t length = static_cast<std::uint32_t>(events.size());
  if (OneIn(6)) length = Below(static_cast<unsigned>(events.size()) + 300);
  if (OneIn(20)) length += 0x10000u * (1 + Below(3));
  Bytes out = BytesOf(OneIn(30) ? "JUNK" : "MTrk");
  AppendBigEndian(out, length, 4);
  out.insert(out.end(), events.begin(), events.end());
  return out;
}

Bytes RandomKar::File() {
  const unsigned tracks = Below(7);
  Bytes file = HeaderChunk(static_cast<std::uint16_t>(Below(3)),
                           static_cast<std::uint16_t>(tracks + (OneIn(10) ? Below(5) : 0)));
  for (unsigned i = 0; i < tracks; ++i) {
    const Bytes c = Chunk();
    file.insert(file.end(), c.begin(), c.end());
  }
  if (OneIn(5)) file.resize(Below(static_cast<unsigned>(file.size()) + 1));
  return file;
}

std::uint64_t RandomKar::ReportedSize(const Bytes& file) {
  if (OneIn(10)) return 0;
  if (OneIn(10)) return Below(static_cast<unsigned>(file.size()) + 1000);
  return file.size();
}

}  // namespace verslab::testing
