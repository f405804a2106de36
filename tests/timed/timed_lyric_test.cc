/*
 * Checks the whole way from the bytes of a karaoke file to lines of timed syllables, through
 * TimedLyricReader. Files are built in memory, fed in blocks of several sizes, finished with a
 * UTF-8 word decoder, and the result is flattened to short strings for comparison. The suites take
 * up in turn how ticks become centiseconds, which events supply the words and where lines end, and
 * what is left of a damaged file. Most cases place events 96 ticks apart, which is 10 centiseconds
 * at 480 ticks a quarter and the default tempo.
 */
#include "timed/timed_lyric.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/kar_builder.h"

namespace verslab::timed {
namespace {

using testing::AppendBigEndian;
using testing::Bytes;
using testing::BytesOf;
using testing::Concat;
using testing::HeaderChunk;
using testing::KarFile;
using testing::TrackBuilder;
using testing::TrackChunk;

// What a reading gave, compactly: "text-events", then a line each, as
// "Hel@100 lo@125" (syllable@centiseconds), a paragraph break as "¶@100".
struct Reading {
  // `whyNone` is empty when a source of words was found and otherwise gives the reason; the source
  // is then "none".
  std::string source, title, artist, whyNone;
  std::vector<std::string> lines;
  // Compares all the fields, so a block size that changes just the title or the reason fails as
  // well.
  friend bool operator==(const Reading&, const Reading&) = default;
};

// Prints the whole content and not just a name, because a failed comparison of two readings is
// understood only by seeing both.
void PrintTo(const Reading& r, std::ostream* os) {
  *os << r.source << " [" << r.title << "|" << r.artist << "] " << r.whyNone;
  for (const std::string& l : r.lines) *os << "\n  " << l;
}

// Takes no default branch, so a compiler that checks switches over enums can point out a source
// added later. kNone leaves the switch for the "none" below it.
std::string SourceName(WordSource s) {
  switch (s) {
    case WordSource::kTextEvents: return "text-events";
    case WordSource::kLyricEvents: return "lyric-events";
    case WordSource::kSlashTexts: return "slash-texts";
    case WordSource::kNone: break;
  }
  return "none";
}

// Copies everything into strings that the Reading owns, so it can be kept and compared after the
// lyric is gone.
Reading Describe(const TimedLyric& lyric) {
  Reading r{SourceName(lyric.source), lyric.title, lyric.artist, std::string(lyric.whyNone), {}};
  for (const TimedLine& line : lyric.lines) {
    std::string text;
    // A line without syllables is a paragraph break. It has no syllable to take a time from, so
    // the line's own stamp is shown.
    if (line.syllables.empty()) text = "¶@" + std::to_string(line.centiseconds);
    for (const Syllable& s : line.syllables) {
      // The space belongs to this notation and not to the song; a space inside a syllable's text
      // is shown in addition to it.
      if (!text.empty()) text += ' ';
      text += std::string(s.text) + "@" + std::to_string(s.centiseconds);
    }
    r.lines.push_back(text);
  }
  return r;
}

// Uses a new reader for each run, as a finished one takes no more. The lyric is described while
// the reader and the word decoder are still alive, and what is returned holds its own copies.
Reading ReadInBlocks(const Bytes& file, std::size_t block) {
  TimedLyricReader reader;
  for (std::size_t at = 0; at < file.size(); at += block) {
    reader.Feed({file.data() + at, std::min(block, file.size() - at)});
  }
  Utf8WordDecoder words;
  return Describe(reader.Finish(words));
}

// Read whole, and held to the same result in blocks of every small size.
Reading Read(const Bytes& file) {
  // One block larger than the file, so everything comes in a single Feed. An empty file is not fed
  // at all and is judged by Finish alone.
  const Reading whole = ReadInBlocks(file, file.size() + 1);
  for (const std::size_t block : {1, 2, 3, 5, 7, 64}) {
    EXPECT_EQ(ReadInBlocks(file, block), whole) << "in blocks of " << block;
  }
  return whole;
}

// Drops the source, the tags and the reason, for cases in which the lines alone matter. The check
// across block sizes in Read still covers them.
std::vector<std::string> LinesOf(const Bytes& file) { return Read(file).lines; }

// A set-tempo event with its delta in front: FF 51, the length 3, then the microseconds a quarter.
// 1000000 is written 0F 42 40, one second a quarter.
Bytes Tempo(std::uint32_t microsecondsPerQuarter, std::uint32_t delta = 0) {
  Bytes b;
  testing::AppendVarLength(b, delta);
  b.insert(b.end(), {0xFF, 0x51, 0x03});
  // Three bytes hold the tempo, so values go up to 0xFFFFFF, about 16.8 seconds a quarter.
  AppendBigEndian(b, microsecondsPerQuarter, 3);
  return b;
}

// Takes the track count from the chunks given, so header and content agree. Cases that need a
// wrong count put HeaderChunk together by hand.
Bytes File(std::uint16_t format, std::uint16_t division, const std::vector<Bytes>& chunks) {
  Bytes out = HeaderChunk(format, static_cast<std::uint16_t>(chunks.size()), division);
  for (const Bytes& c : chunks) out.insert(out.end(), c.begin(), c.end());
  return out;
}

// --- Time ---------------------------------------------------------------

// Seventeen of the longest deltas pass 2^32 ticks.
Bytes TicksBeyond32Bits() {
  TrackBuilder track;
  track.Text("\\a", 0x0FFFFFFF);
  // These empty texts serve to carry deltas. With the first one they make sixteen, 4294967280
  // ticks, which is still 16 short of 2^32.
  for (int i = 0; i < 15; ++i) track.Text("", 0x0FFFFFFF);
  // "b" has the seventeenth delta and lands on tick 4563402735. At 5/48 of a centisecond a tick
  // that is 475354452; a 32-bit tick would have wrapped and put it near "a" again.
  return track.Text("b", 0x0FFFFFFF).Text("/c", 0x0FFFFFFF).Chunk();
}

// At the slowest tempo and a tick a quarter, 2^40 + 65,537 ticks are
// just past 2^64 microseconds: wrapped around, 16.7 seconds.
Bytes MicrosecondsBeyond64Bits() {
  TrackBuilder track;
  // "a" sits at tick 0 and stays at 0, so the long wait affects only "b".
  track.Raw(Tempo(0xFFFFFF)).Text("\\a");
  for (int i = 0; i < 4096; ++i) track.Text("", 0x0FFFFFFF);
  // 4096 deltas of 2^28 - 1 make 2^40 - 4096 ticks, and 69633 more bring the sum to 2^40 + 65537.
  // Times 0xFFFFFF microseconds that is 2^64 + 16711679, so a 64-bit product would wrap to a
  // believable 16.7 seconds. The expected stamp is the largest 32-bit number instead.
  return track.Text("b", 69633).Chunk();
}

// A file and the lines it gives.
struct LinesCase {
  const char* name;
  Bytes file;
  std::vector<std::string> lines;
  friend void PrintTo(const LinesCase& c, std::ostream* os) { *os << c.name; }
};

class Time : public ::testing::TestWithParam<LinesCase> {};

TEST_P(Time, StampsFollowTheTempoMap) { EXPECT_EQ(LinesOf(GetParam().file), GetParam().lines); }

// With the top bit set, the division counts ticks a second: the high byte is the frame rate as a
// negative number, the low byte the ticks a frame. 0x100 - 25 is 0xE7, which gives 0xE728 and 25 *
// 40 = 1000 ticks a second, so 1000 ticks are stamped 100.
const std::uint16_t kSmpte25x40 = static_cast<std::uint16_t>((0x100 - 25) << 8 | 40);
// The rate of 29 stands for 30000/1001 frames a second. At a tick a frame, 30000 ticks last 1001
// seconds and are stamped 100100, where an even 30 frames would give 100000.
const std::uint16_t kSmpte2997x1 = static_cast<std::uint16_t>((0x100 - 29) << 8 | 1);

// A stamp adds up the stretches between tempo changes. In TempoChangeInsideALine a quarter lasts 1
// second up to tick 960 and 0.25 seconds after it, so "three" at tick 1440 is at 2 + 0.25 seconds,
// or 225. A tempo found in a later track counts just the same, which means stamps cannot be
// settled until the tracks are read. In format 2 a track's tempo stays its own, and "bb" falls
// back to the default at 50.
INSTANTIATE_TEST_SUITE_P(
    Cases, Time,
    ::testing::Values(
        LinesCase{"DefaultTempoIsHalfASecondAQuarter",
                 KarFile({TrackBuilder().Text("\\a").Text("b", 480).Text("c", 960).Chunk()}),
                 {"a@0 b@50 c@150", "¶@150"}},
        LinesCase{"TempoChangeInsideALine",
                 File(1, 480,
                      {TrackBuilder().Raw(Tempo(1000000)).Raw(Tempo(250000, 960)).Chunk(),
                       TrackBuilder().Text("\\one", 480).Text("two", 480).Text("three", 480).Chunk()}),
                 {"one@100 two@200 three@225", "¶@225"}},
        LinesCase{"TempoTrackAfterTheLyricTrackStillCounts",
                 File(1, 480,
                      {TrackBuilder().Text("\\one", 480).Text("two", 480).Chunk(),
                       TrackBuilder().Raw(Tempo(250000, 480)).Chunk()}),
                 {"one@50 two@75", "¶@75"}},
        LinesCase{"FormatTwoKeepsATempoMapForEachTrack",
                 File(2, 480,
                      {TrackBuilder().Raw(Tempo(250000)).Text("\\a", 480).Chunk(),
                       TrackBuilder().Text("\\bb", 480).Chunk()}),
                 {"bb@50", "¶@50"}},
        LinesCase{"LaterTempoAtTheSameTickWins",
                 File(1, 480,
                      {TrackBuilder().Raw(Tempo(1000000)).Chunk(),
                       TrackBuilder().Raw(Tempo(250000)).Text("\\a", 480).Chunk()}),
                 {"a@25", "¶@25"}},
        LinesCase{"Smpte25FramesOf40TicksIgnoresTempo",
                 File(1, kSmpte25x40, {TrackBuilder().Raw(Tempo(250000)).Text("\\a", 1000).Text("b", 50).Chunk()}),
                 {"a@100 b@105", "¶@105"}},
        LinesCase{"Smpte2997FramesRunSlow",
                 File(1, kSmpte2997x1, {TrackBuilder().Text("\\a", 30000).Chunk()}), {"a@100100", "¶@100100"}},
        // 5000 us a tick: 0.005 s rounds up, 0.0149 down.
        LinesCase{"HalfAHundredthRoundsUp",
                 File(1, 100, {TrackBuilder().Text("\\a", 1).Text("b", 1).Chunk()}), {"a@1 b@1", "¶@1"}},
        LinesCase{"ZeroDivisionGivesNoTime",
                 File(1, 0, {TrackBuilder().Text("\\a", 100).Chunk()}), {"a@0", "¶@0"}},
        // Days of ticks, beyond the minutes' two digits.
        LinesCase{"LongDeltasAddUp",
                 File(1, 480, {TrackBuilder().Text("\\a", 0x0FFFFFFF).Text("b", 0x0FFFFFFF).Chunk()}),
                 {"a@27962027 b@55924053", "¶@55924053"}},
        LinesCase{"TicksBeyond32Bits", File(1, 480, {TicksBeyond32Bits()}), {"a@27962027 b@475354452", "c@503316478", "¶@503316478"}},
        LinesCase{"MicrosecondsPast64BitsStayAtTheLargest", File(1, 1, {MicrosecondsBeyond64Bits()}),
                 {"a@0 b@4294967295", "¶@4294967295"}},
        LinesCase{"StampsPastTheLargestStayThere",
                 File(1, 1, {TrackBuilder().Text("\\a", 0x0FFFFFFF).Text("b", 0x0FFFFFFF).Chunk()}),
                 {"a@4294967295 b@4294967295", "¶@4294967295"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The same song as one track and as a tempo track beside a lyric track. "Hel" at tick 240 is half
// of a 0.6 second quarter, 30. The tempo changes at tick 480, at 0.6 seconds, and "world" at tick
// 960 is one quarter of 0.4 seconds later, 100. The note's 120 ticks count towards "lo" at tick
// 360.
TEST(TimeFormats, FormatZeroAndFormatOneGiveTheSameStamps) {
  TrackBuilder single;
  single.Raw(Tempo(600000)).Text("\\Hel", 240).Note(60, 120).Text("lo/", 0).Raw(Tempo(400000, 120)).Text("world", 480);
  const Bytes formatZero = File(0, 480, {single.Chunk()});
  const Bytes formatOne = File(1, 480,
                               {TrackBuilder().Raw(Tempo(600000)).Raw(Tempo(400000, 480)).Chunk(),
                                TrackBuilder().Text("\\Hel", 240).Note(60, 120).Text("lo/").Text("world", 600).Chunk()});
  // Format 0 is held to written-out stamps first, so the comparison below cannot pass merely
  // because both formats went wrong in the same way.
  EXPECT_EQ(LinesOf(formatZero), (std::vector<std::string>{"Hel@30 lo@45", "world@100", "¶@100"}));
  EXPECT_EQ(LinesOf(formatOne), LinesOf(formatZero));
}

// The stamp reads the decode: channel messages in running status, and
// system exclusive with its length, pass whole, even where their bytes read
// FF 01 as verslab's walk would take them.
TEST(TimeFormats, RunningStatusAndSystemExclusiveKeepTheTrackInStep) {
  // The deltas are 0, 96, 0, 96, 0, 96 and 0, so the last of these events is at tick 288. Taking a
  // system exclusive's content for events, or two data bytes for a program change, would shift
  // each later event.
  const Bytes events = Concat({
      {0x00, 0x90, 0x3C, 0x64},              // note on
      {0x60, 0x3C, 0x00},                    // running status: note off by velocity 0
      {0x00, 0xF0, 0x05, 0x43, 0xFF, 0x01, 0x01, 0xF7},  // system exclusive holding FF 01
      {0x60, 0x3E, 0x64},                    // running status survives it
      {0x00, 0xF7, 0x02, 0xFF, 0x01},        // an escape, FF 01 again
      {0x60, 0xC0, 0x05},                    // program change: one data byte
      {0x00, 0x07},                          // running status of one data byte
  });
  // "word" is at tick 288 + 96 = 384, which is 40 centiseconds, and "two" at tick 480, which is
  // 50. Losing step in the events before them would change these stamps or lose the words.
  const Bytes file = KarFile({TrackBuilder().Raw(events).Text("\\word", 96).Text("two", 96).Chunk()});
  EXPECT_EQ(LinesOf(file), (std::vector<std::string>{"word@40 two@50", "¶@50"}));
}

// --- Words and lines ------------------------------------------------------

struct WordsCase {
  const char* name;
  Bytes file;
  Reading reading;
  friend void PrintTo(const WordsCase& c, std::ostream* os) { *os << c.name; }
};

class Words : public ::testing::TestWithParam<WordsCase> {};

// Compares the full reading, so the source, the title, the artist and the reason for having no
// words are checked along with the lines.
TEST_P(Words, LinesComeFromTheFirstSourceThatHasThem) { EXPECT_EQ(Read(GetParam().file), GetParam().reading); }

// One lyric event a piece, each `delta` ticks after the one before, so that with the default the
// nth piece is at n * 10 centiseconds. It returns the builder: Chunk gives a finished track,
// Events the bare events for cases without an end of track.
TrackBuilder Lyrics(std::initializer_list<const char*> pieces, std::uint32_t delta = 96) {
  TrackBuilder t;
  for (const char* p : pieces) t.Meta(0x05, p, delta);
  return t;
}

// The same spacing with text events, so a case can move words from one kind of event to the other
// without changing the stamps.
TrackBuilder Texts(std::initializer_list<const char*> pieces, std::uint32_t delta = 96) {
  TrackBuilder t;
  for (const char* p : pieces) t.Text(p, delta);
  return t;
}

// Texts with a backslash come first, then lyric events, then texts with slashes alone. A break
// carries the time of the syllable after it: "\Bye" at 40 gives a break at 40 and then its line.
// The last break marks the end of the singing, which can lie past the last syllable, as in the
// case where another track runs on to tick 480 and moves it to 50. A CR and LF split over two
// lyric events still end one line, so no paragraph break appears between "st" and "end".
INSTANTIATE_TEST_SUITE_P(
    Cases, Words,
    ::testing::Values(
        WordsCase{"VerslabsRuleWithAParagraph",
                  KarFile({Texts({"@KMIDI KARAOKE FILE", "@TSong", "@TSinger", "@TNot a tag"}).Chunk(),
                           Texts({"\\Hel", "lo/", "world", "\\Bye"}).Chunk()}),
                  {"text-events", "Song", "Singer", "", {"Hel@10 lo@20", "world@30", "¶@40", "Bye@40", "¶@40"}}},
        // Words from one track: the singing lasts to the file's end, 2 s at most.
        WordsCase{"MarksOfOtherTracksEndNoLines",
                  KarFile({Texts({"\\one", "two"}).Chunk(), Texts({"x/y"}, 480).Chunk()}),
                  {"text-events", "", "", "", {"one@10 two@20", "¶@50"}}},
        WordsCase{"OfTwoTracksByVerslabsRuleTheOneWithMoreWords",
                  KarFile({Texts({"\\one"}).Chunk(), Texts({"lost", "a\\b"}).Chunk()}),
                  {"text-events", "", "", "", {"one@10", "¶@20"}}},
        WordsCase{"OfTwoTracksTheLaterWithMoreWords",
                  KarFile({Texts({"\\one"}).Chunk(), Texts({"lost", "a\\b", "c/de"}).Chunk()}),
                  {"text-events", "", "", "", {"b@20 c@30", "de@30", "¶@30"}}},
        WordsCase{"InformationLinesAreNeverWords",
                  KarFile({Texts({"\\@Iinfo/", "real"}).Chunk()}),
                  {"text-events", "", "", "", {"real@20", "¶@20"}}},
        WordsCase{"LyricEventsEndLinesAtCrLfAndCrLf",
                  KarFile({Lyrics({"Hel", "lo\r", "world\n", "nex", "t\r\n", "la", "st\r", "\nend"}).Chunk()}),
                  {"lyric-events", "", "", "",
                   {"Hel@10 lo@20", "world@30", "nex@40 t@50", "la@60 st@70", "end@80", "¶@80"}}},
        WordsCase{"AnEmptyLyricLineBreaksAParagraph",
                  KarFile({Lyrics({"one\r\n", "\r\n", "two"}).Chunk()}),
                  {"lyric-events", "", "", "", {"one@10", "¶@30", "two@30", "¶@30"}}},
        WordsCase{"LyricMarksEndLinesWhereTheFileHasNoCrOrLf",
                  KarFile({Lyrics({"one/", "two\\", "three"}).Chunk()}),
                  {"lyric-events", "", "", "", {"one@10", "two@20", "¶@30", "three@30", "¶@30"}}},
        WordsCase{"LyricSlashesAreWordsWhereTheFileEndsLinesByCrOrLf",
                  KarFile({Lyrics({"AC", "/DC\r", "next"}).Chunk()}),
                  {"lyric-events", "", "", "", {"AC@10 /DC@20", "next@30", "¶@30"}}},
        WordsCase{"TheTrackWithMostLyricEvents",
                  KarFile({Lyrics({"a", "b"}).Chunk(), Lyrics({"c", "d", "e"}).Chunk(), Lyrics({"f"}).Chunk()}),
                  {"lyric-events", "", "", "", {"c@10 d@20 e@30", "¶@30"}}},
        WordsCase{"LyricTagsAndInformation",
                  KarFile({Lyrics({"@TTitle\r", "@TArtist\r", "@LENGL\r", "la", "la"}).Chunk()}),
                  {"lyric-events", "Title", "Artist", "", {"la@40 la@50", "¶@50"}}},
        WordsCase{"TextEventsOfVerslabComeBeforeLyricEvents",
                  KarFile({Lyrics({"lyric"}).Chunk(), Texts({"\\text"}).Chunk()}),
                  {"text-events", "", "", "", {"text@10", "¶@10"}}},
        WordsCase{"SlashOnlyTextsOfTheTrackWithMostSlashes",
                  KarFile({Texts({"@TSong", "a/b"}).Chunk(), Texts({"Hel", "lo/", "world/", "end"}).Chunk()}),
                  {"slash-texts", "Song", "", "", {"Hel@10 lo@20", "world@30", "end@40", "¶@40"}}},
        WordsCase{"NotAMidiFile", Bytes{'R', 'I', 'F', 'F', 0x10, 0, 0, 0, 'R', 'M', 'I', 'D'},
                  {"none", "", "", "not a MIDI file: no MThd header at its start", {}}},
        WordsCase{"EmptyFile", {}, {"none", "", "", "not a MIDI file: no MThd header at its start", {}}},
        WordsCase{"HeaderCutShort", Bytes{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0}, {"none", "", "", "the MIDI header is cut short", {}}},
        WordsCase{"NoTrackChunk", HeaderChunk(1, 0), {"none", "", "", "no track chunk", {}}},
        WordsCase{"NoTextOrLyricEvents", KarFile({TrackBuilder().Note(60, 96).Chunk()}),
                  {"none", "", "", "no text or lyric events", {}}},
        WordsCase{"EventsWithoutWords", KarFile({Texts({"@KMIDI KARAOKE FILE", "title"}).Chunk()}),
                  {"none", "", "", "no lines of words in its text or lyric events", {}}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Damage ---------------------------------------------------------------

Bytes Chunk(const char* type, const Bytes& data) {
  Bytes out = BytesOf(type);
  // The length is that of the data given, so a reader can step over the chunk exactly, whatever
  // its type.
  AppendBigEndian(out, static_cast<std::uint32_t>(data.size()), 4);
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

// One syllable at tick 96. Placed behind something that has to be skipped, it comes out as
// "after@10" only if the reader found the exact start of this track.
const Bytes kGoodTrack = Texts({"\\after"}).Chunk();

class Damage : public ::testing::TestWithParam<LinesCase> {};

// Damage gives no error: what was read before it is kept as an ordinary result.
TEST_P(Damage, TakenAsFarAsItsDataGoes) { EXPECT_EQ(LinesOf(GetParam().file), GetParam().lines); }

// Shortens a copy and leaves the lengths in its chunk heads as they were. The 4 + 3 used below
// takes off the four bytes of the end of track and the last three of "three", so that text is
// incomplete and is dropped. `by` must not be larger than the file.
Bytes CutShort(Bytes file, std::size_t by) {
  file.resize(file.size() - by);
  return file;
}

// The lines come from a single track, so where "second@10" is expected the word "one" of the first
// track does not appear. Those cases show that a track ending early does not keep the next one
// from being read from its proper start. The closing break at 10 also shows that whatever was
// dropped did not lengthen the song.
INSTANTIATE_TEST_SUITE_P(
    Cases, Damage,
    ::testing::Values(
        LinesCase{"ChunkCutShortEndsItsTrack",
                   CutShort(KarFile({Texts({"\\one", "two", "three"}).Chunk()}), 4 + 3), {"one@10 two@20", "¶@20"}},
        LinesCase{"ChunkLengthPromisesMoreThanTheFileHolds",
                   Concat({HeaderChunk(1, 2), TrackChunk(Texts({"\\one"}).Events()), Chunk("MTrk", {})}),
                   {"one@10", "¶@10"}},
        LinesCase{"ForeignChunkSkippedByItsLength",
                   Concat({HeaderChunk(1, 1), Chunk("XFIH", Texts({"\\not words"}).Events()), kGoodTrack}),
                   {"after@10", "¶@10"}},
        LinesCase{"NoEndOfTrackEndsAtTheChunksEnd",
                   Concat({HeaderChunk(1, 2), TrackChunk(Texts({"\\one"}).Events()), Texts({"\\second"}).Chunk()}),
                   {"second@10", "¶@10"}},
        LinesCase{"DataByteWithoutRunningStatusIsSkipped",
                   KarFile({TrackBuilder().Raw({0x00, 0x3C}).Text("\\word", 0).Chunk()}), {"word@0", "¶@0"}},
        LinesCase{"QuantityOverFourBytesEndsItsTrack",
                   Concat({HeaderChunk(1, 2),
                           TrackBuilder().Text("\\one", 96).Raw({0x80, 0x80, 0x80, 0x80, 0x00}).Text("lost").Chunk(),
                           Texts({"\\second"}).Chunk()}),
                   {"second@10", "¶@10"}},
        LinesCase{"MetaLengthOverFourBytesEndsItsTrack",
                   Concat({HeaderChunk(1, 2),
                           TrackBuilder().Text("\\one", 96).Raw({0x00, 0xFF, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}).Chunk(),
                           Texts({"\\second"}).Chunk()}),
                   {"second@10", "¶@10"}},
        LinesCase{"EventPastItsChunksEndIsDropped",
                   Concat({HeaderChunk(1, 2), TrackChunk(Concat({Texts({"\\one"}).Events(), {0x00, 0xFF, 0x01, 0x09, 'l'}})),
                           Texts({"\\second"}).Chunk()}),
                   {"second@10", "¶@10"}},
        LinesCase{"LongerHeaderIsSkippedByItsLength",
                   Concat({BytesOf("MThd"), {0, 0, 0, 8, 0, 1, 0, 1, 0x01, 0xE0, 0xFF, 0x01}, kGoodTrack}),
                   {"after@10", "¶@10"}},
        LinesCase{"NothingAfterTheHeadersCountIsRead",
                   Concat({KarFile({Texts({"\\one"}).Chunk()}), Texts({"\\second"}).Chunk()}), {"one@10", "¶@10"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A reader serves one file: Finish hands over the lyric and ends it, and reading another file
// takes a new reader.
TEST(Reader, CountsItsStepsAndIsFinishedOnce) {
  const Bytes file = KarFile({Texts({"\\one"}).Chunk()});
  TimedLyricReader reader;
  reader.Feed(file);
  // Without this the upper bound would also hold for a counter that is not kept at all.
  EXPECT_GT(reader.DecoderSteps(), 0u);
  // At most one step a byte, the same bound the decoder's own tests hold it to.
  EXPECT_LE(reader.DecoderSteps(), file.size());
  Utf8WordDecoder words;
  EXPECT_EQ(reader.Finish(words).source, WordSource::kTextEvents);
  // Feeding after Finish is allowed and changes nothing, even with a file that gave words a moment
  // ago.
  reader.Feed(file);
  // A second Finish neither repeats the first result nor reads the bytes fed in between; it
  // reports no source of words.
  EXPECT_EQ(reader.Finish(words).source, WordSource::kNone);
}

}  // namespace
}  // namespace verslab::timed
