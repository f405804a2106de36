// The engine's decoder, which every host uses, through the timed lyric: it
// keeps the line ends the word sources' rules look for, in any encoding.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "encodings/word_decoder.h"
#include "formats/format.h"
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

// Where no detector is wanted the engine reads UTF-8 alone; it must read
// it as the hosts' decoder does.
TEST(Decoding, TheUtf8DecoderReadsAsTheEnginesNamingUtf8) {
  for (const std::string_view bytes : {"caf\xC3\xA9", "a\xE2\x82", "\xF0\x9F\x8E\r\xC0\xAF\n", "\xED\xA0\x80 \xF4\x90\x80\x80",
                                       "\x80z\xE9", "a\xC2\x80\x7F\x01\tb", "a\xE2\x80\xAE" "b\xEF\xBB\xBF\xE2\x80\x8D" "c"}) {
    Utf8WordDecoder utf8;
    encodings::EngineWordDecoder engine(encodings::Encoding::kUtf8);
    utf8.Decide(bytes);
    engine.Decide(bytes);
    std::string ours, theirs;
    utf8.Decode(bytes, ours);
    engine.Decode(bytes, theirs);
    EXPECT_FALSE(ours.empty()) << bytes;
    EXPECT_EQ(ours, theirs) << bytes;
    EXPECT_EQ(utf8.Name(), engine.Name());
  }
}

// From the file's bytes to the .lrc text, words in Windows-1251, each
// syllable ending with the note it is sung on.
TEST(Reader, GivesTheLrcOfAFile) {
  TrackBuilder words;
  words.Text("\\\xCF\xF0\xE8", 96).Note(60, 48).Text("\xE2\xE5\xF2/", 48).Note(62, 48).Text("\xEC\xE8\xF0", 48).Note(64, 96);
  const Bytes file = KarFile({TrackBuilder().Text("@TSong", 96).Text("@T\xC0\xE2\xF2\xEE\xF0", 96).Chunk(), words.Chunk()});
  TimedLyricReader reader;
  reader.Feed(file);
  encodings::EngineWordDecoder windows1251(encodings::Encoding::kWindows1251);
  const TimedLyric lyric = reader.Finish(windows1251);
  EXPECT_EQ(lyric.encoding, "windows-1251");
  EXPECT_FALSE(lyric.encodingDetected);
  EXPECT_EQ(formats::Render(formats::Format::kLrc, lyric, {.words = true}),
            "[ti:Song]\n[ar:\xD0\x90\xD0\xB2\xD1\x82\xD0\xBE\xD1\x80]\n[length:00:00.40]\n"
            "[00:00.10]<00:00.10>\xD0\x9F\xD1\x80\xD0\xB8<00:00.20>\xD0\xB2\xD0\xB5\xD1\x82<00:00.25>\n"
            "[00:00.30]<00:00.30>\xD0\xBC\xD0\xB8\xD1\x80<00:00.40>\n"
            "[00:00.40]\n");
}

}  // namespace
}  // namespace verslab::timed
