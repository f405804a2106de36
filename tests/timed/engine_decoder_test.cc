// The engine's decoder, which every host uses, through the timed lyric: it
// keeps the line ends the word sources' rules look for, in any encoding.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "encodings/word_decoder.h"
#include "support/kar_builder.h"
#include "timed/timed_lyric.h"

namespace verslab::timed {
namespace {

using testing::Bytes;
using testing::KarFile;
using testing::TrackBuilder;

TEST(Decoding, TheEnginesDecoderKeepsTheLineEnds) {
  const Bytes file = KarFile({TrackBuilder().Meta(5, "caf\xE9\r", 96).Meta(5, "th\xE9\r\n", 96).Meta(5, "fin", 96).Chunk()});
  TimedLyricReader reader;
  reader.Feed(file);
  encodings::EngineWordDecoder words;
  std::vector<std::string> lines;
  for (const TimedLine& line : reader.Finish(words).lines) lines.emplace_back(line.syllables.Joined());
  EXPECT_EQ(lines, (std::vector<std::string>{"caf\xC3\xA9", "th\xC3\xA9", "fin", ""}));
}

}  // namespace
}  // namespace verslab::timed
