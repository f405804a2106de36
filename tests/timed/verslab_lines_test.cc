// On well-formed files, where verslab's byte walk and a real decode see the
// same text events, the timed lines from text events are verslab's own
// lines, tidied (no blank at either end, a line of blanks alone none),
// whatever else the tracks hold. One track holds text events: of two,
// the timed lyric takes one where verslab takes both.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/fixtures.h"
#include "support/kar_builder.h"
#include "support/memory_files.h"
#include "timed/timed_lyric.h"

namespace verslab::timed {
namespace {

using testing::Bytes;
using testing::TrackBuilder;

class WellFormedSong {
 public:
  explicit WellFormedSong(std::uint32_t seed) : rng_(seed) {}

  Bytes File() {
    std::vector<Bytes> tracks;
    const unsigned count = 1 + Below(4), texts = Below(count);
    for (unsigned n = 0; n < count; ++n) tracks.push_back(Track(n == texts));
    return testing::KarFile(tracks, static_cast<std::uint16_t>(Below(2)));
  }

 private:
  unsigned Below(unsigned n) { return static_cast<unsigned>(rng_() % n); }

  // Words and marks, never 0xFF, CR or LF, no `@`: nothing the two readings
  // could take apart.
  std::string Text() {
    static constexpr std::string_view kPieces[] = {"la", " ", "/", "\\", "love ", "x", "//", "\\/", "oh"};
    std::string text;
    for (unsigned n = Below(5); n > 0; --n) text += kPieces[Below(std::size(kPieces))];
    return text;
  }

  // Deltas below 128 (one byte each), channel messages with and without
  // running status, system exclusive, tempo and other meta events.
  Bytes Track(bool texts) {
    TrackBuilder t;
    for (unsigned n = Below(60); n > 0; --n) {
      const auto delta = static_cast<std::uint8_t>(Below(128));
      switch (Below(7)) {
        case 0:
          if (texts) t.Text(Text(), delta);
          break;
        case 1: t.Meta(0x05, Text(), delta); break;
        case 2: t.Meta(0x03, Text(), delta); break;
        case 3: t.Raw({delta, 0xFF, 0x51, 0x03, 0x07, static_cast<std::uint8_t>(Below(256)), 0x20}); break;
        case 4: t.Raw({delta, 0xF0, 0x03, 0x43, 0x10, 0xF7}); break;
        case 5: t.Raw({delta, 0xC1, static_cast<std::uint8_t>(Below(128)), 0x00, 0x05}); break;
        default: t.Note(static_cast<std::uint8_t>(40 + Below(40)), Below(128), delta); break;
      }
    }
    return t.Chunk();
  }

  std::mt19937 rng_;
};

// verslab's lyric file split at its line ends, trailer off, each line
// without blanks at its ends, empty lines out.
std::vector<std::string> VerslabLines(const Bytes& file) {
  const testing::Extraction e = testing::Extract(file);
  EXPECT_TRUE(e.status.ok());
  std::string lyric = testing::AsText(e.stored);
  lyric.resize(lyric.size() - testing::kTrailerBlock.size());
  std::vector<std::string> lines;
  for (std::size_t at = 0; at <= lyric.size();) {
    std::size_t end = lyric.find("\r\n", at);
    if (end == std::string::npos) end = lyric.size();
    const std::size_t first = lyric.find_first_not_of(' ', at);
    if (first < end) lines.push_back(lyric.substr(first, lyric.find_last_not_of(' ', end - 1) + 1 - first));
    at = end + 2;
  }
  return lines;
}

TEST(VerslabLines, TextEventLinesAreVerslabsNonEmptyLines) {
  int withWords = 0;
  for (std::uint32_t seed = 1; seed <= 400; ++seed) {
    const Bytes file = WellFormedSong(seed).File();
    TimedLyricReader reader;
    reader.Feed(file);
    Utf8WordDecoder words;
    const TimedLyric lyric = reader.Finish(words);
    const std::vector<std::string> expected = VerslabLines(file);
    std::vector<std::string> got;
    if (lyric.source == WordSource::kTextEvents) {
      for (const TimedLine& line : lyric.lines) {
        std::string text;
        for (const Syllable& s : line.syllables) text += s.text;
        if (!line.syllables.empty()) got.push_back(text);
      }
    }
    EXPECT_EQ(got, expected) << "seed " << seed;
    withWords += !expected.empty();
  }
  // The generator must make both kinds of file for the comparison to mean anything.
  EXPECT_GT(withWords, 100);
  EXPECT_LT(withWords, 400);
}

}  // namespace
}  // namespace verslab::timed
