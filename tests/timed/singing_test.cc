// The timed lyric as a singer sees it: when each syllable and line ends,
// where the display clears, which events are words and which track they
// come from, lines cut where a file has none, and the tags.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "support/kar_builder.h"
#include "timed/tags.h"
#include "timed/timed_lyric.h"

namespace verslab::timed {
namespace {

using testing::AppendVarLength;
using testing::Bytes;
using testing::KarFile;
using testing::TrackBuilder;

// "Hel@0-5 lo@10-30" (text@start-end), a clearing stamp as "¶@70".
std::vector<std::string> Sung(const TimedLyric& lyric) {
  std::vector<std::string> lines;
  for (const TimedLine& line : lyric.lines) {
    std::string text;
    if (line.syllables.empty()) text = "¶@" + std::to_string(line.centiseconds);
    for (const Syllable& s : line.syllables) {
      if (!text.empty()) text += ' ';
      text += std::string(s.text) + "@" + std::to_string(s.centiseconds) + "-" + std::to_string(s.endCentiseconds);
    }
    lines.push_back(text);
  }
  return lines;
}

TimedLyric ReadWith(const Bytes& file, std::size_t block, WordDecoder& words, std::string_view stem = {}) {
  TimedLyricReader reader;
  for (std::size_t at = 0; at < file.size(); at += block) {
    reader.Feed({file.data() + at, std::min(block, file.size() - at)});
  }
  return reader.Finish(words, stem);
}

// Read whole, and held to the same lines in blocks of a few sizes.
std::vector<std::string> SungLines(const Bytes& file, std::string_view stem = {}) {
  Utf8WordDecoder words;
  const std::vector<std::string> whole = Sung(ReadWith(file, file.size() + 1, words, stem));
  for (const std::size_t block : {1, 7}) EXPECT_EQ(Sung(ReadWith(file, block, words, stem)), whole) << block;
  return whole;
}

// Events at absolute ticks, written in order of tick: at one tick, note
// offs first, then the words, then note ons. 480 ticks a quarter at the
// default tempo: 96 ticks are 10 centiseconds.
class Events {
 public:
  Events& Text(std::uint32_t tick, std::string_view text, std::uint8_t type = 0x01) {
    Bytes data = {0xFF, type};
    AppendVarLength(data, static_cast<std::uint32_t>(text.size()));
    data.insert(data.end(), text.begin(), text.end());
    events_.push_back({tick, 1, data});
    return *this;
  }
  Events& Lyric(std::uint32_t tick, std::string_view text) { return Text(tick, text, 0x05); }
  Events& Note(std::uint32_t tick, std::uint32_t length, std::uint8_t channel = 0, std::uint8_t key = 60) {
    events_.push_back({tick, 2, {static_cast<std::uint8_t>(0x90 | channel), key, 0x64}});
    events_.push_back({tick + length, 0, {static_cast<std::uint8_t>(0x80 | channel), key, 0x40}});
    return *this;
  }
  // The same, with a note on the melody's channel at each syllable.
  Events& Sung(std::uint32_t tick, std::string_view text, std::uint32_t length) {
    return Text(tick, text).Note(tick, length);
  }
  Bytes Chunk() const {
    std::vector<Event> sorted = events_;
    std::stable_sort(sorted.begin(), sorted.end(), [](const Event& a, const Event& b) {
      return std::tie(a.tick, a.order) < std::tie(b.tick, b.order);
    });
    Bytes bytes;
    std::uint32_t at = 0;
    for (const Event& e : sorted) {
      AppendVarLength(bytes, e.tick - at);
      at = e.tick;
      bytes.insert(bytes.end(), e.data.begin(), e.data.end());
    }
    return TrackBuilder().Raw(bytes).Chunk();
  }

 private:
  struct Event {
    std::uint32_t tick;
    int order;
    Bytes data;
  };
  std::vector<Event> events_;
};

struct SungCase {
  const char* name;
  Bytes file;
  std::vector<std::string> lines;
  friend void PrintTo(const SungCase& c, std::ostream* os) { *os << c.name; }
};

class Singing : public ::testing::TestWithParam<SungCase> {};

TEST_P(Singing, AsASingerSeesIt) { EXPECT_EQ(SungLines(GetParam().file), GetParam().lines); }

INSTANTIATE_TEST_SUITE_P(
    Cases, Singing,
    ::testing::Values(
        SungCase{"EachSyllableEndsWithItsNote",
                 KarFile({Events().Sung(0, "\\Hel", 48).Sung(96, "lo", 192).Sung(480, "/wor", 96).Sung(576, "ld", 96).Chunk()}),
                 {"Hel@0-5 lo@10-30", "wor@50-60 ld@60-70", "¶@70"}},
        SungCase{"WithoutANoteASyllableEndsWhereTheNextStarts",
                 KarFile({Events().Text(0, "\\a").Text(96, "b").Text(288, "/c").Note(288, 96).Chunk()}),
                 {"a@0-10 b@10-30", "c@30-40", "¶@40"}},
        SungCase{"ANoteRunningPastTheNextSyllableEndsThere",
                 KarFile({Events().Sung(0, "\\a", 480).Sung(96, "b", 96).Chunk()}), {"a@0-10 b@10-20", "¶@20"}},
        // Channel 1 plays more notes, but not with the words.
        SungCase{"TheMelodyIsTheChannelWhoseNotesStartWithTheWords",
                 KarFile({Events()
                              .Sung(0, "\\a", 48).Sung(192, "b", 48).Sung(384, "c", 48)
                              .Note(24, 300, 1).Note(120, 300, 1, 62).Note(216, 300, 1, 64).Note(408, 300, 1, 65)
                              .Chunk()}),
                 {"a@0-5 b@20-25 c@40-45", "¶@45"}},
        SungCase{"DrumsAreNoMelody",
                 KarFile({Events()
                              .Text(0, "\\a").Note(0, 96, 9).Note(0, 24)
                              .Text(192, "b").Note(192, 96, 9).Note(192, 24)
                              .Text(384, "c").Note(384, 96, 9)
                              .Text(576, "d").Note(576, 96, 9).Note(576, 48)
                              .Chunk()}),
                 {"a@0-3 b@20-23 c@40-60 d@60-65", "¶@65"}},
        SungCase{"TheMelodyMayLieInAnotherTrack",
                 KarFile({Events().Note(0, 48).Note(96, 192).Chunk(), Events().Text(0, "\\Hel").Text(96, "lo").Chunk()}),
                 {"Hel@0-5 lo@10-30", "¶@30"}},
        SungCase{"ABreakClearsWhereTheSingingStops",
                 KarFile({Events().Sung(0, "\\one", 96).Sung(960, "\\two", 96).Chunk()}),
                 {"one@0-10", "¶@10", "two@100-110", "¶@110"}},
        // 5 s from one line's end to the next line: the display clears.
        SungCase{"ALongPauseClears",
                 KarFile({Events().Sung(0, "\\one", 96).Sung(4896, "/two", 96).Chunk()}),
                 {"one@0-10", "¶@10", "two@510-520", "¶@520"}},
        SungCase{"AShorterPauseDoesNot",
                 KarFile({Events().Sung(0, "\\one", 96).Sung(4800, "/two", 96).Chunk()}),
                 {"one@0-10", "two@500-510", "¶@510"}},
        SungCase{"TheLastLineLastsUntilTheSongEndsTwoSecondsAtMost",
                 KarFile({Events().Text(0, "\\one").Note(4800, 96).Chunk()}), {"one@0-200", "¶@200"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Which events are words, which track gives them, and how lines look.
INSTANTIATE_TEST_SUITE_P(
    Words, Singing,
    ::testing::Values(
        // Soft karaoke's information, then words with `/` only: the first
        // sung line is no part of the information before it.
        SungCase{"InformationEventsAreNeverJoinedToWords",
                 KarFile({TrackBuilder()
                              .Text("@KMIDI KARAOKE FILE").Text("@TMay It Be").Text("@TEnya")
                              .Text("May ", 96).Text("it ", 96).Text("be/", 96).Text("an ", 96).Text("evening", 96)
                              .Chunk()}),
                 {"May @10-20 it @20-30 be@30-40", "an @40-50 evening@50-50", "¶@50"}},
        SungCase{"AnInformationEventAmongTheWordsIsLeftOut",
                 KarFile({TrackBuilder().Text("\\one ", 96).Text("two", 96).Text("@MM;30;0;0", 96).Text("/three", 96).Chunk()}),
                 {"one @10-20 two@20-40", "three@40-40", "¶@40"}},
        // Its backslashes name no lyric track and end no line.
        SungCase{"APathInTheTitleIsNoLineMark",
                 KarFile({TrackBuilder().Text("@TF:\\Midi\\song 2.mid").Text("@TSinger").Chunk(),
                          TrackBuilder().Text("hel", 96).Text("lo/", 96).Text("world", 96).Chunk()}),
                 {"hel@10-20 lo@20-30", "world@30-30", "¶@30"}},
        SungCase{"ANulEndsAnEventsWords",
                 KarFile({TrackBuilder().Text("\\one ", 96).Text(std::string_view("two\0\x01junk/x", 11), 96).Chunk()}),
                 {"one @10-20 two@20-20", "¶@20"}},
        SungCase{"NoBlankAtALinesEndsAndABlankLineIsNone",
                 KarFile({TrackBuilder().Meta(5, "  one ", 96).Meta(5, "two  \r", 96).Meta(5, "   \r", 96).Meta(5, " three", 96).Chunk()}),
                 {"one @10-20 two@20-40", "¶@40", "three@40-40", "¶@40"}},
        SungCase{"ACharacterSplitBetweenEventsGoesWithItsFirst",
                 KarFile({TrackBuilder().Meta(5, "n\xC3", 96).Meta(5, "\xA9", 96).Meta(5, "e", 96).Chunk()}),
                 {"n\xC3\xA9@10-30 e@30-30", "¶@30"}},
        // The track with more events cuts two words of two by its CRs; the
        // other gives whole lines.
        SungCase{"TheLyricTrackThatCutsNoWords",
                 KarFile({TrackBuilder()
                              .Meta(5, "Hel", 96).Meta(5, "lo wo\rrld", 96).Meta(5, " and mo\rre", 96)
                              .Meta(5, " words", 96).Meta(5, " here", 96).Meta(5, " too", 96)
                              .Chunk(),
                          TrackBuilder().Meta(5, "Hello world\r", 96).Meta(5, "and more\r", 96).Meta(5, "words here too", 96).Chunk()}),
                 {"Hello world@10-20", "and more@20-30", "words here too@30-60", "¶@60"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A song whose words hold no line end: lines cut where singing pauses
// (three times its usual gap), after a sentence, before 60 characters.
TEST(EveryFileInLines, CutWherePausesSentencesAndLengthSay) {
  Events words;
  std::uint32_t tick = 0;
  const auto sing = [&](std::string_view text, std::uint32_t gap = 96) {
    words.Lyric(tick, text);
    tick += gap;
  };
  for (const char* w : {"One ", "two ", "three. ", "Four ", "five "}) sing(w);
  sing("six ", 96 * 4);  // a pause after it
  for (int i = 0; i < 9; ++i) sing("lalala ");
  sing("end");
  const std::vector<std::string> lines = SungLines(KarFile({words.Chunk()}));
  std::vector<std::string> texts;
  for (const std::string& line : lines) {
    std::string text;
    for (std::size_t at = 0; at < line.size();) {
      const std::size_t stamp = line.find('@', at);
      text += line.substr(at, stamp - at);
      at = line.find(' ', stamp);
      at = at == std::string::npos ? line.size() : at + 1;
    }
    texts.push_back(text);
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"One two three.", "Four five six", "lalala lalala lalala lalala lalala lalala lalala lalala",
                                             "lalala end", "¶"}));
}

// Words without blanks between them are cut between syllables: at a pause,
// and before 60 characters where they run on.
TEST(EveryFileInLines, WithoutBlanksBetweenSyllables) {
  Events words;
  std::uint32_t tick = 0;
  for (int i = 0; i < 3; ++i, tick += 96) words.Lyric(tick, "\xE6\x97\xA5\xE6\x9C\xAC");  // 日本
  tick += 96 * 4;
  for (int i = 0; i < 35; ++i, tick += 96) words.Lyric(tick, "ab");
  std::vector<std::size_t> syllables;
  for (const std::string& line : SungLines(KarFile({words.Chunk()}))) {
    syllables.push_back(static_cast<std::size_t>(std::count(line.begin(), line.end(), '@')));
  }
  EXPECT_EQ(syllables, (std::vector<std::size_t>{3, 30, 5, 1}));
}

// Lines of words a file marks itself are never cut.
TEST(EveryFileInLines, OnlyWhereTheWordsHoldNoLineEnd) {
  TrackBuilder track;
  track.Text("\\One two three. Four", 96).Text(" five", 960).Text(" six", 96);
  EXPECT_EQ(SungLines(KarFile({track.Chunk()})), (std::vector<std::string>{"One two three. Four@10-110  five@110-120  six@120-120", "¶@120"}));
}

struct TagsCase {
  const char* name;
  std::string title, artist, stem;
  Tags tags;
  friend void PrintTo(const TagsCase& c, std::ostream* os) { *os << c.name; }
};

class TagsOf : public ::testing::TestWithParam<TagsCase> {};

TEST_P(TagsOf, ATitleAndAnArtistOnly) {
  const TagsCase& c = GetParam();
  const Tags tags = ChooseTags(c.title, c.artist, c.stem);
  EXPECT_EQ(std::tie(tags.title, tags.artist), std::tie(c.tags.title, c.tags.artist));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TagsOf,
    ::testing::Values(
        TagsCase{"TitleAndArtist", "Only Time", "Enya", "", {"Only Time", "Enya"}},
        TagsCase{"BlanksTrimmed", " Only Time ", "Enya  ", "", {"Only Time", "Enya"}},
        TagsCase{"DecorationAroundGoes", ">>> SPANDAU BALLET - GOLD (1983) <<<", "** Spandau Ballet **", "",
                 {"SPANDAU BALLET - GOLD (1983)", "Spandau Ballet"}},
        TagsCase{"ASongwritersCreditIsNoArtist", "Gold", ">>> (words & music: Gary Kemp) <<<", "", {"Gold", ""}},
        TagsCase{"ByBeforeTheArtist", "Last Christmas", "by Wham", "", {"Last Christmas", "Wham"}},
        TagsCase{"CreditsGiveWayToTheFileName", "KAR BY ANX - 1998", "Karaoked by Joe", "Abba - Waterloo", {"Waterloo", "Abba"}},
        TagsCase{"AnAlbumIsNoArtist", "The Cranberries - Linger", "Album \"Everybody Else\"", "The Cranberries - Linger",
                 {"Linger", "The Cranberries"}},
        TagsCase{"ACreditKeepsTheTitle", "Don't Stop Believin'", "lyrics added by Mr KarPlay", "", {"Don't Stop Believin'", ""}},
        TagsCase{"APathIsNoTitle", "F:\\Midi\\song 2.mid", "Singer", "", {"", "Singer"}},
        TagsCase{"DatesAndDecorationsAreNone", "1998", "*** ***", "", {"", ""}},
        TagsCase{"AnAddressIsNone", "www.example.com", "me@example.com", "", {"", ""}},
        TagsCase{"AFileNameWithoutADashGivesNone", "", "", "Westlife_My_Love", {"", ""}},
        TagsCase{"TheFileNameWhereTheFileHasNone", "", "", "Enya - Only Time", {"Only Time", "Enya"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Tags, TheReaderTakesThemFromTheFileNameWhereItsOwnDoNotRead) {
  const Bytes file = KarFile({TrackBuilder().Text("@TKAR BY ANX - 1998").Text("@Tsequenced by someone").Chunk(),
                              TrackBuilder().Text("\\la", 96).Chunk()});
  Utf8WordDecoder words;
  const TimedLyric lyric = ReadWith(file, file.size(), words, "Enya - Only Time");
  EXPECT_EQ(std::tie(lyric.title, lyric.artist), std::tie("Only Time", "Enya"));
}

// The song lasts until its last event, a note of another track here.
TEST(Length, IsTheFilesLastEvent) {
  const Bytes file = KarFile({Events().Text(96, "\\la").Chunk(), Events().Note(0, 4800).Chunk()});
  Utf8WordDecoder words;
  EXPECT_EQ(ReadWith(file, file.size(), words).lengthCentiseconds, 500u);
}

// Past what a file may keep, the file has no words and says why; the
// reader never runs out of memory.
TEST(Limits, PastTheTempoChangesAFileMayKeepAReason) {
  TrackBuilder tempos;
  const Bytes change = {0x01, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20};
  Bytes many;
  for (std::size_t i = 0; i <= std::size_t{1} << 20; ++i) many.insert(many.end(), change.begin(), change.end());
  const Bytes file = KarFile({tempos.Raw(many).Chunk(), TrackBuilder().Text("\\la", 96).Chunk()});
  TimedLyricReader reader;
  reader.Feed(file);
  EXPECT_FALSE(reader.WantsMore());
  Utf8WordDecoder words;
  const TimedLyric lyric = reader.Finish(words);
  EXPECT_EQ(lyric.source, WordSource::kNone);
  EXPECT_EQ(lyric.whyNone, "more than 1,048,576 tempo changes");
}

// Words decoded before the marks are looked for: the trail byte 0x5C of a
// double-byte character is no backslash.
class DoubleBytes final : public WordDecoder {
 public:
  void Decide(std::string_view sample) override { sample_ = sample; }
  // 94 5C is 能 (as in Shift-JIS); every other byte as it is.
  void Decode(std::string_view bytes, std::string& out) override {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      if (bytes[i] == '\x94' && i + 1 < bytes.size()) {
        out += "\xE8\x83\xBD";
        ++i;
      } else {
        out += bytes[i];
      }
    }
  }
  std::string_view Name() const override { return "double"; }
  bool Detected() const override { return true; }
  std::string sample_;
};

TEST(Decoding, MarksAreCharactersNotBytesOfOne) {
  const Bytes file = KarFile({TrackBuilder().Text("@TSong").Chunk(),
                              TrackBuilder().Text("\\\x94\x5C\x94\x5C", 96).Text(" a/b", 96).Chunk()});
  DoubleBytes words;
  const TimedLyric lyric = ReadWith(file, file.size(), words);
  EXPECT_EQ(Sung(lyric), (std::vector<std::string>{"\xE8\x83\xBD\xE8\x83\xBD@10-20  a@20-20", "b@20-20", "¶@20"}));
  // Decided once, on the tags and the raw words.
  EXPECT_EQ(words.sample_, "Song\n\n\\\x94\x5C\x94\x5C\n a/b");
  EXPECT_EQ(std::tie(lyric.encoding, lyric.encodingDetected), std::make_tuple(std::string("double"), true));
}

}  // namespace
}  // namespace verslab::timed
