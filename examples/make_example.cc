// Writes examples/twinkle.kar: "Twinkle, Twinkle, Little Star" (words by Jane
// Taylor, 1806; a traditional tune), laid out as karaoke files usually are:
// an info track of @-texts, then the melody with one text event per
// syllable, "\" opening a verse and "/" opening a line.
#include <cstdio>
#include <string_view>
#include <utility>
#include <vector>

#include "support/kar_builder.h"

namespace {

using verslab::testing::Bytes;
using verslab::testing::KarFile;
using verslab::testing::TrackBuilder;

constexpr std::uint32_t kBeat = 480;  // ticks per quarter note, as the header says

struct Syllable {
  std::string_view text;
  std::uint8_t key;  // MIDI note number
};

// Two lines per phrase of the tune; the last note of each phrase is held.
const std::vector<std::vector<Syllable>> kLines = {
    {{"\\Twin", 60}, {"kle, ", 60}, {"twin", 67}, {"kle, ", 67}, {"lit", 69}, {"tle ", 69}, {"star,", 67}},
    {{"/How ", 65}, {"I ", 65}, {"won", 64}, {"der ", 64}, {"what ", 62}, {"you ", 62}, {"are!", 60}},
    {{"/Up ", 67}, {"a", 67}, {"bove ", 65}, {"the ", 65}, {"world ", 64}, {"so ", 64}, {"high,", 62}},
    {{"/Like ", 67}, {"a ", 67}, {"dia", 65}, {"mond ", 65}, {"in ", 64}, {"the ", 64}, {"sky.", 62}},
    {{"\\Twin", 60}, {"kle, ", 60}, {"twin", 67}, {"kle, ", 67}, {"lit", 69}, {"tle ", 69}, {"star,", 67}},
    {{"/How ", 65}, {"I ", 65}, {"won", 64}, {"der ", 64}, {"what ", 62}, {"you ", 62}, {"are!", 60}},
};

Bytes Song() {
  TrackBuilder info;
  info.Raw({0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20})  // tempo: 500000 us per beat
      .Text("@KMIDI KARAOKE FILE")
      .Text("@V0100")
      .Text("@LENGL")
      .Text("@TTwinkle, Twinkle, Little Star")
      .Text("@TWords: Jane Taylor, 1806")
      .Text("@TTune: traditional")
      .Text("@IMade by the VERSLAB project as its example");

  TrackBuilder melody;
  melody.Meta(0x03, "Words");
  std::uint32_t rest = kBeat;  // a beat of silence before the first word
  for (const auto& line : kLines) {
    for (std::size_t i = 0; i < line.size(); ++i) {
      const bool held = i + 1 == line.size();
      melody.Text(line[i].text, rest).Note(line[i].key, held ? 2 * kBeat - 48 : kBeat - 48);
      rest = 48;
    }
  }
  return KarFile({info.Chunk(), melody.Chunk()});
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.kar\n", argv[0]);
    return 2;
  }
  const Bytes song = Song();
  std::FILE* out = std::fopen(argv[1], "wb");
  if (out == nullptr || std::fwrite(song.data(), 1, song.size(), out) != song.size() ||
      std::fclose(out) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
