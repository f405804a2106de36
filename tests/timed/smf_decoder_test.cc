/*
 * Feeds hand-built MIDI files to SmfDecoder and compares what it reports, event by event, with
 * lists of expected lines. A Recorder takes the callbacks and writes each as text, so a whole
 * decode is checked as one vector of strings. The same bytes go in whole and cut into small
 * blocks, which must give the same lines wherever a block ends. Separate suites check how many
 * bytes the decoder wants before it stops, and that notes come just while the handler asks for
 * them. The builders make plain and RIFF-wrapped files, some of them damaged on purpose.
 */
#include "timed/smf_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "support/kar_builder.h"
#include "timed/timed_lyric.h"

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

// What the decoder handed out, one line an event: "track 1", "on 1/0/60@96"
// (track/channel/key@tick), "text@0 words", "tempo@0 07A120", "end@96" (the
// track's last tick); then how it ended, "= decoded, last 96".
class Recorder final : public SmfEvents {
 public:
  std::vector<std::string> lines;
  // The decoder takes its handler when it is built, so this pointer can be filled in only
  // afterwards. It must be set before the first Feed, because OnTrackEnd reads the track's last
  // tick through it.
  const SmfDecoder* decoder = nullptr;
  // Which notes are asked for: on the tracks in `noteTracks` (none: every
  // track), and no more once `mostNotes` have come.
  std::vector<std::uint16_t> noteTracks;
  // The largest size_t stands for no limit, as the count of notes stays below it.
  std::size_t mostNotes = SIZE_MAX;
  // The track being decoded, 0 until the first OnTrackStart. A request made before that matches no
  // track in a non-empty `noteTracks` such as {2}.
  std::uint16_t track = 0;
  // Counts across the whole file and is not reset at a track start, so `mostNotes` limits the file
  // and not a track.
  std::size_t notes = 0;

  // Works out the request afresh from the current track and count. It has to run whenever either
  // changes, which is why OnTrackStart and OnNote both call it. With mostNotes 3 the third note
  // makes the count 3, 3 < 3 fails, and notes are declined from there on.
  void AskForNotes() {
    const bool onTrack = noteTracks.empty() || std::find(noteTracks.begin(), noteTracks.end(), track) != noteTracks.end();
    WantNotes(onTrack && notes < mostNotes);
  }

  void OnHeader(const SmfHeader& h) override {
    lines.push_back("header " + std::to_string(h.format) + "/" + std::to_string(h.trackCount) + "/" +
                    std::to_string(h.division));
  }
  void OnTrackStart(std::uint16_t t) override {
    // Stored before the request is made, since AskForNotes compares this track with the wanted
    // ones.
    track = t;
    AskForNotes();
    lines.push_back("track " + std::to_string(t));
  }
  // Tempo data is binary and goes out as hex, so 500000 microseconds reads 07A120; text and lyric
  // bytes are copied as they are. The data is copied into a string here, so no line depends on the
  // span after the callback returns.
  void OnMeta(std::uint8_t type, std::uint64_t tick, std::span<const std::uint8_t> data) override {
    std::string text;
    if (type == SmfDecoder::kSetTempo) {
      // Two hex digits and the terminating null that snprintf writes.
      char hex[3];
      for (const std::uint8_t b : data) {
        std::snprintf(hex, sizeof hex, "%02X", b);
        text += hex;
      }
    } else {
      text.assign(data.begin(), data.end());
    }
    // Types other than text and lyric fall through to "tempo", so an event of a type the tests do
    // not expect still leaves a line and makes the comparison fail.
    const char* name = type == SmfDecoder::kTextEvent ? "text" : type == SmfDecoder::kLyricEvent ? "lyric" : "tempo";
    lines.push_back(std::string(name) + "@" + std::to_string(tick) + " " + text);
  }
  void OnNote(std::uint16_t track, std::uint8_t channel, std::uint8_t key, bool on, std::uint64_t tick) override {
    // Counted before the new request, so the note in hand is part of the total. A note handed out
    // after the request was withdrawn would still be recorded and show up as an extra line.
    ++notes;
    AskForNotes();
    lines.push_back(std::string(on ? "on " : "off ") + std::to_string(track) + "/" + std::to_string(channel) + "/" +
                    std::to_string(key) + "@" + std::to_string(tick));
  }
  void OnTrackEnd() override { lines.push_back("end@" + std::to_string(decoder->TrackLastTick())); }
};

// Turns the outcome into the closing line of a decode. LastTick is the highest tick of the tracks,
// not the last track's: a file whose tracks end at 5 and 0 gives "last 5". After Finish the text
// for still decoding matches no expected list, so a decoder left unfinished fails its case.
std::string OutcomeOf(const SmfDecoder& d) {
  switch (d.outcome()) {
    case SmfDecoder::Outcome::kNoHeader: return "= not MIDI";
    case SmfDecoder::Outcome::kShortHeader: return "= short header";
    case SmfDecoder::Outcome::kDecoded: return "= decoded, last " + std::to_string(d.LastTick());
    case SmfDecoder::Outcome::kDecoding: break;
  }
  return "= still decoding";
}

// Runs one complete decode with a fresh recorder and decoder. The block must be at least 1, or the
// loop would not advance. An empty file gets no Feed at all, and Finish alone has to settle the
// outcome.
std::vector<std::string> DecodeInBlocks(const Bytes& file, std::size_t block) {
  Recorder events;
  SmfDecoder decoder(events);
  events.decoder = &decoder;
  for (std::size_t at = 0; at < file.size(); at += block) {
    // The last block may be shorter: ten bytes in blocks of 7 are fed as 7 and 3.
    decoder.Feed({file.data() + at, std::min(block, file.size() - at)});
  }
  decoder.Finish();
  // Allows at most one step a byte, whatever the block size, so decoding time stays in proportion
  // to the file and small blocks may not cause repeated work.
  EXPECT_LE(decoder.Steps(), file.size()) << "in blocks of " << block;
  events.lines.push_back(OutcomeOf(decoder));
  return events.lines;
}

// Whole, and the same in blocks of every small size.
std::vector<std::string> Decode(const Bytes& file) {
  // A block larger than the file brings all of it in a single Feed, which is the result the small
  // blocks are measured against.
  const std::vector<std::string> whole = DecodeInBlocks(file, file.size() + 1);
  // Blocks of 1 split every field of more than one byte; the odd sizes make the cuts fall at
  // shifting places inside chunk heads, deltas and event data.
  for (const std::size_t block : {1, 2, 3, 5, 7, 64}) {
    EXPECT_EQ(DecodeInBlocks(file, block), whole) << "in blocks of " << block;
  }
  return whole;
}

// Wraps raw event bytes as a track by way of the builder, for events that are easier to read as
// bytes than as builder calls.
Bytes Track(const Bytes& events) { return TrackBuilder().Raw(events).Chunk(); }

// Writes the type, a four-byte length with the high byte first, then the data. The type has to be
// four characters long, which is not checked here.
Bytes Chunk(const char* type, const Bytes& data) {
  Bytes out = BytesOf(type);
  AppendBigEndian(out, static_cast<std::uint32_t>(data.size()), 4);
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

// RIFF puts the low byte of the length first, unlike MIDI. "odd" becomes the type, 03 00 00 00,
// three bytes and one byte of padding.
Bytes RiffChunk(const char* type, const Bytes& data) {
  Bytes out = BytesOf(type);
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(data.size() >> shift));
  out.insert(out.end(), data.begin(), data.end());
  // Chunks in a RIFF file start at even offsets. The padding goes in after the length is written
  // and is not counted by it, so a reader has to skip it by the odd length.
  if (data.size() % 2 == 1) out.push_back(0);
  return out;
}

// The form name belongs to the body and counts in the outer length. With no chunks, a WAVE form is
// therefore 12 bytes in all: RIFF, a length of 4, and WAVE.
Bytes Riff(const char* form, std::initializer_list<Bytes> chunks) {
  Bytes body = BytesOf(form);
  for (const Bytes& c : chunks) body.insert(body.end(), c.begin(), c.end());
  return RiffChunk("RIFF", body);
}

// Works on its own copy and leaves the chunk lengths inside untouched, so they promise more than
// remains. `by` must not exceed the file's size, or the subtraction would wrap around.
Bytes CutShort(Bytes file, std::size_t by) {
  file.resize(file.size() - by);
  return file;
}

// Two tracks with the note in the first and the text in the second. The deltas 0x60 and 0x30 are
// the ticks 96 and 48 in the expected lines.
const Bytes kSong = KarFile({Track({0x00, 0x90, 0x3C, 0x64, 0x60, 0x80, 0x3C, 0x40}),
                             TrackBuilder().Text("\\la", 0x30).Chunk()});
// The file's last tick is 96, from the first track, although the second is read later and ends at
// 48.
const std::vector<std::string> kSongEvents = {
    "header 1/2/480", "track 1", "on 1/0/60@0", "off 1/0/60@96", "end@96",
    "track 2",        "text@48 \\la", "end@48", "= decoded, last 96"};

// A data chunk that ends inside the song's second track, at the text's length.
Bytes RiffCuttingTheSong() {
  // Drops six bytes from the end, while the track's own length still promises them. The data
  // chunk's length is that of the shortened copy, so the decoder has to stop there and not run on
  // into the LIST chunk that follows.
  Bytes data(kSong.begin(), kSong.end() - 6);
  Bytes riff = Riff("RMID", {RiffChunk("data", data), RiffChunk("LIST", BytesOf("INFOxxxx"))});
  return riff;
}

// A file and the lines a decode of it must give, the outcome last. The name becomes part of the
// test's name, so it must be unique in its suite and made of letters and digits.
struct DecoderCase {
  const char* name;
  Bytes file;
  std::vector<std::string> events;
};

// GoogleTest finds this through the argument's namespace and prints the name; otherwise a failure
// would show the struct as raw bytes.
void PrintTo(const DecoderCase& c, std::ostream* os) { *os << c.name; }

class Decoder : public ::testing::TestWithParam<DecoderCase> {};

TEST_P(Decoder, HandsOutTheEventsAsFarAsTheDataGoes) { EXPECT_EQ(Decode(GetParam().file), GetParam().events); }

// Ticks are running sums of the deltas. In DeltasOfEveryLength, 81 00 is 1 * 128 + 0 = 128 and FF
// 7F is 127 * 128 + 127 = 16383, so the first note goes off at 16511; 16384 more gives 32895. An
// event cut off by its chunk's end does not move the time: the delta 0x10 before it is left out
// and the track ends at 0. A stray data byte does keep its delta, so 5 + 5 puts the next note at
// 10.
INSTANTIATE_TEST_SUITE_P(
    Cases, Decoder,
    ::testing::Values(
        DecoderCase{"ASong", kSong, kSongEvents},
        DecoderCase{"NotesOnAndOffInAndOutOfRunningStatus",
                    KarFile({Track({0x00, 0x91, 0x3C, 0x64,    // on
                                    0x60, 0x3C, 0x00,          // running status, velocity 0: off
                                    0x10, 0x81, 0x3E, 0x40,    // off
                                    0x00, 0x3E, 0x40})}),      // running status of an off
                    {"header 1/1/480", "track 1", "on 1/1/60@0", "off 1/1/60@96", "off 1/1/62@112", "off 1/1/62@112",
                     "end@112", "= decoded, last 112"}},
        DecoderCase{"DeltasOfEveryLength",
                    KarFile({Track({0x81, 0x00, 0x90, 0x3C, 0x64,                    // 128
                                    0xFF, 0x7F, 0x80, 0x3C, 0x40,                    // 16383
                                    0x81, 0x80, 0x00, 0x90, 0x3E, 0x64,              // 16384
                                    0x81, 0x80, 0x80, 0x00, 0x80, 0x3E, 0x40,        // 2097152
                                    0x82, 0x00, 0x3E, 0x40,                          // 256, running status
                                    0x00, 0x90, 0x40, 0x64, 0x00, 0x80, 0x40, 0x40})}),
                    {"header 1/1/480", "track 1", "on 1/0/60@128", "off 1/0/60@16511", "on 1/0/62@32895",
                     "off 1/0/62@2130047", "off 1/0/62@2130303", "on 1/0/64@2130303", "off 1/0/64@2130303",
                     "end@2130303", "= decoded, last 2130303"}},
        DecoderCase{"OtherChannelMessagesKeepTheTrackInStep",
                    KarFile({Track({0x00, 0xC0, 0x05,  // program change: one data byte
                                    0x01, 0x07,        // and in running status
                                    0x01, 0xD0, 0x10,  // channel pressure: one
                                    0x01, 0xB0, 0x07, 0x64, 0x01, 0xE0, 0x00, 0x40, 0x01, 0xA0, 0x3C, 0x10,
                                    0x01, 0x9F, 0x3C, 0x64})}),
                    {"header 1/1/480", "track 1", "on 1/15/60@6", "end@6", "= decoded, last 6"}},
        DecoderCase{"MetaEventsAskedForAndNoOthers",
                    KarFile({TrackBuilder()
                                 .Text("a")
                                 .Meta(0x05, "la", 10)
                                 .Raw({0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20})
                                 .Raw({0x01, 0xFF, 0x51, 0x04, 0x01, 0x02, 0x03, 0x04})  // the first three count
                                 .Raw({0x01, 0xFF, 0x51, 0x02, 0x01, 0x02})              // too short to count
                                 .Meta(0x03, "track name", 1)
                                 .Meta(0x06, "marker", 1)
                                 .Chunk()}),
                    {"header 1/1/480", "track 1", "text@0 a", "lyric@10 la", "tempo@10 07A120", "tempo@11 010203",
                     "end@14", "= decoded, last 14"}},
        // Their bytes read as notes or meta events would.
        DecoderCase{"SystemExclusiveAndSystemCommonPassOverWithTheirLengths",
                    KarFile({Track({0x01, 0x90, 0x3C, 0x64,                          // on
                                    0x01, 0xF0, 0x05, 0x90, 0xFF, 0x01, 0x01, 0xF7,  // system exclusive
                                    0x01, 0x3C, 0x00,                                // running status kept
                                    0x01, 0xF7, 0x03, 0xFF, 0x2F, 0x00,              // an escape
                                    0x01, 0xF2, 0x01, 0x02, 0x01, 0xF1, 0x03, 0x01, 0xF6,  // system common
                                    0x01, 0x3E, 0x00})}),                            // running status kept
                    {"header 1/1/480", "track 1", "on 1/0/60@1", "off 1/0/60@3", "off 1/0/62@8", "end@8",
                     "= decoded, last 8"}},
        DecoderCase{"ADataByteWithoutRunningStatusIsPassedOverWithItsDelta",
                    KarFile({Track({0x05, 0x3C, 0x05, 0x90, 0x3C, 0x64})}),
                    {"header 1/1/480", "track 1", "on 1/0/60@10", "end@10", "= decoded, last 10"}},
        DecoderCase{"ADeltaOverFourBytesEndsItsTrack",
                    KarFile({TrackBuilder().Text("one", 5).Raw({0x80, 0x80, 0x80, 0x80, 0x00}).Text("lost").Chunk(),
                             TrackBuilder().Text("two").Chunk()}),
                    {"header 1/2/480", "track 1", "text@5 one", "end@5", "track 2", "text@0 two", "end@0",
                     "= decoded, last 5"}},
        DecoderCase{"AMetaLengthOverFourBytesEndsItsTrack",
                    KarFile({TrackBuilder().Text("one", 5).Raw({0x00, 0xFF, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}).Chunk(),
                             TrackBuilder().Text("two").Chunk()}),
                    {"header 1/2/480", "track 1", "text@5 one", "end@5", "track 2", "text@0 two", "end@0",
                     "= decoded, last 5"}},
        DecoderCase{"AnEventPastItsChunksEndIsDroppedWithItsDelta",
                    Concat({HeaderChunk(1, 2), TrackChunk({0x00, 0x90, 0x3C, 0x64, 0x10, 0xFF, 0x01, 0x09, 'l'}),
                            TrackBuilder().Text("two").Chunk()}),
                    {"header 1/2/480", "track 1", "on 1/0/60@0", "end@0", "track 2", "text@0 two", "end@0",
                     "= decoded, last 0"}},
        DecoderCase{"AHeadPastItsChunksEndIsDropped",
                    Concat({HeaderChunk(1, 2), TrackChunk({0x00, 0x90, 0x3C, 0x64, 0x10, 0xFF}),
                            TrackBuilder().Text("two").Chunk()}),
                    {"header 1/2/480", "track 1", "on 1/0/60@0", "end@0", "track 2", "text@0 two", "end@0",
                     "= decoded, last 0"}},
        DecoderCase{"AFileCutShortEndsItsTrackAtItsEnd",
                    CutShort(KarFile({TrackBuilder().Text("one", 1).Text("two", 2).Text("three", 3).Chunk()}), 4 + 3),
                    {"header 1/1/480", "track 1", "text@1 one", "text@3 two", "end@3", "= decoded, last 3"}},
        DecoderCase{"ForeignChunksAreSkippedByTheirLength",
                    Concat({HeaderChunk(1, 1), Chunk("XFIH", TrackBuilder().Text("not words").Events()),
                            TrackBuilder().Text("words").Chunk()}),
                    {"header 1/1/480", "track 1", "text@0 words", "end@0", "= decoded, last 0"}},
        DecoderCase{"ALongerHeaderIsSkippedByItsLength",
                    Concat({BytesOf("MThd"), {0, 0, 0, 8, 0, 1, 0, 1, 0x01, 0xE0, 0xFF, 0x01},
                            TrackBuilder().Text("words").Chunk()}),
                    {"header 1/1/480", "track 1", "text@0 words", "end@0", "= decoded, last 0"}},
        DecoderCase{"NothingAfterTheHeadersCountIsRead",
                    Concat({KarFile({TrackBuilder().Text("one").Chunk()}), TrackBuilder().Text("two").Chunk()}),
                    {"header 1/1/480", "track 1", "text@0 one", "end@0", "= decoded, last 0"}},
        DecoderCase{"NothingAfterTheEndOfTrackIsRead",
                    KarFile({TrackChunk({0x07, 0xFF, 0x2F, 0x02, 0x00, 0x00, 0x00, 0x90, 0x3C, 0x64})}),
                    {"header 1/1/480", "track 1", "end@7", "= decoded, last 7"}},
        DecoderCase{"AnEmptyChunkIsATrack", Concat({HeaderChunk(1, 1), TrackChunk({})}),
                    {"header 1/1/480", "track 1", "end@0", "= decoded, last 0"}},
        DecoderCase{"NoTrackAtAll", HeaderChunk(0, 0), {"header 0/0/480", "= decoded, last 0"}},
        DecoderCase{"AnEmptyFile", {}, {"= not MIDI"}},
        DecoderCase{"AStartThatIsNotMidi", Bytes{'M', 'T', 'h', 'e', 0, 0, 0, 6}, {"= not MIDI"}},
        DecoderCase{"ThreeBytesOfTheMagic", BytesOf("MTh"), {"= not MIDI"}},
        DecoderCase{"TheMagicAlone", BytesOf("MThd"), {"= short header"}},
        DecoderCase{"AHeaderLengthUnderSix", Bytes{'M', 'T', 'h', 'd', 0, 0, 0, 5, 0, 1, 0, 1, 0, 96},
                    {"= short header"}},
        DecoderCase{"AHeaderCutShort", Bytes{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0}, {"= short header"}},
        DecoderCase{"RiffWrappedMidi", Riff("RMID", {RiffChunk("data", kSong)}), kSongEvents},
        DecoderCase{"RiffWithAnOddChunkBeforeItsData",
                    Riff("RMID", {RiffChunk("DISP", BytesOf("odd")), RiffChunk("data", kSong)}), kSongEvents},
        DecoderCase{"RiffDataEndsItsMidi", RiffCuttingTheSong(),
                    {"header 1/2/480", "track 1", "on 1/0/60@0", "off 1/0/60@96", "end@96", "track 2", "end@0",
                     "= decoded, last 96"}},
        DecoderCase{"RiffOfAnotherForm", Riff("WAVE", {RiffChunk("data", kSong)}), {"= not MIDI"}},
        DecoderCase{"RiffWithoutData", Riff("RMID", {RiffChunk("LIST", BytesOf("INFO"))}), {"= not MIDI"}},
        DecoderCase{"RiffInRiff", Riff("RMID", {RiffChunk("data", Riff("RMID", {RiffChunk("data", kSong)}))}),
                    {"= not MIDI"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Fed a byte at a time: how many it takes before it wants no more
// (std::string::npos: it wants all there is).
struct StopCase {
  const char* name;
  Bytes file;
  // Counts the byte that settles the matter. A header length of 5 is known to be too short once
  // the four bytes of MThd and the four of the length are in, hence 8.
  std::size_t wantedBytes;
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class Stop : public ::testing::TestWithParam<StopCase> {};

// Asks WantsMore before each byte and does not call Finish, so the answer has to come from the
// bytes fed so far and not from being told that the file is over.
TEST_P(Stop, WantsNoMoreOnceNoByteCanChangeWhatItGives) {
  Recorder events;
  SmfDecoder decoder(events);
  events.decoder = &decoder;
  std::size_t fed = 0;
  while (fed < GetParam().file.size() && decoder.WantsMore()) decoder.Feed({GetParam().file.data() + fed++, 1});
  // Running out of file is told apart from stopping at its last byte: in the first case the
  // decoder still wants more and the result is npos, in the second it is the number fed.
  EXPECT_EQ(decoder.WantsMore() ? std::string::npos : fed, GetParam().wantedBytes);
}

// Its header counts one track, so the decoder can stop at this file's last byte; the size serves
// as the expected count when zeros follow.
const Bytes kOneTrack = KarFile({TrackBuilder().Text("one").Chunk()});

// The thousand zeros after the deciding byte leave plenty to feed, so a decoder that stops late
// shows a larger number. For the RIFF case the sum is 12 bytes of RIFF head and form, 8 of the
// data chunk's type and length, and the shortened song; the padding and the LIST chunk are not
// wanted.
INSTANTIATE_TEST_SUITE_P(
    Cases, Stop,
    ::testing::Values(
        StopCase{"AWrongFirstByte", Bytes(1000, 0), 1},
        StopCase{"AWrongFourthByte", Concat({BytesOf("MThe"), Bytes(1000, 0)}), 4},
        StopCase{"AHeaderLengthUnderSix", Concat({BytesOf("MThd"), {0, 0, 0, 5}, Bytes(1000, 0)}), 8},
        StopCase{"TheLastTrackOfTheCount", Concat({kOneTrack, Bytes(1000, 0)}), kOneTrack.size()},
        StopCase{"ATrackCountNotReached", Concat({HeaderChunk(1, 2), TrackBuilder().Text("one").Chunk()}),
                 std::string::npos},
        StopCase{"RiffOfAnotherForm", Concat({Riff("WAVE", {}), Bytes(1000, 0)}), 12},
        StopCase{"TheEndOfRiffData", RiffCuttingTheSong(), 12 + 8 + kSong.size() - 6}),
    [](const auto& info) { return std::string(info.param.name); });

// A handler that wants notes only now and then: no note is handed out
// while it wants none, and everything else is as before, in every block size.
struct NotesCase {
  const char* name;
  std::vector<std::uint16_t> noteTracks;
  // Counted over both tracks together.
  std::size_t mostNotes;
  // Holds no outcome line, since this suite compares the recorder's lines as they stand.
  std::vector<std::string> events;
};

void PrintTo(const NotesCase& c, std::ostream* os) { *os << c.name; }

class WantedNotes : public ::testing::TestWithParam<NotesCase> {};

// The first track's ticks add up as 96 for the first note's end, 16 more for the text at 112, 0x81
// = 129 more for the second note at 241, and 0x3000 = 12288 more for its end at 12529. The second
// track starts anew at 0x200000 = 2097152.
TEST_P(WantedNotes, OnlyWhileAskedFor) {
  // Short and long deltas, running status, a text between notes: every path.
  const Bytes file = KarFile({TrackBuilder().Note(60, 0x60).Text("la", 0x10).Note(62, 0x3000, 0x81).Chunk(),
                              TrackBuilder().Note(64, 0x20, 0x200000).Raw({0x10, 0x90, 0x40, 0x50}).Chunk()});
  // 4096 is more than this file holds, so that round feeds it in one go; the others cut it inside
  // events.
  for (const std::size_t block : {1, 2, 3, 5, 7, 64, 4096}) {
    Recorder recorder;
    recorder.noteTracks = GetParam().noteTracks;
    recorder.mostNotes = GetParam().mostNotes;
    // Made before there is a decoder, so the request has to be kept on the handler's side. With
    // {2} as the wanted tracks it is a refusal, as the track is still 0.
    recorder.AskForNotes();
    SmfDecoder decoder(recorder);
    recorder.decoder = &decoder;
    for (std::size_t at = 0; at < file.size(); at += block) {
      decoder.Feed({file.data() + at, std::min(block, file.size() - at)});
    }
    decoder.Finish();
    // Notes that are not handed out still have to move the time on, or the texts and track ends
    // after them would carry the wrong ticks.
    EXPECT_EQ(recorder.lines, GetParam().events) << "in blocks of " << block;
  }
}

// In TheFirstThree the third note event is the "on" at 241. Its "off" is held back, yet the track
// still ends at 12529, and the text between the notes comes through in each case.
INSTANTIATE_TEST_SUITE_P(
    Cases, WantedNotes,
    ::testing::Values(
        NotesCase{"Every",
                  {},
                  SIZE_MAX,
                  {"header 1/2/480", "track 1", "on 1/0/60@0", "off 1/0/60@96", "text@112 la", "on 1/0/62@241",
                   "off 1/0/62@12529", "end@12529", "track 2", "on 2/0/64@2097152", "off 2/0/64@2097184",
                   "on 2/0/64@2097200", "end@2097200"}},
        NotesCase{"TheFirstThree",
                  {},
                  3,
                  {"header 1/2/480", "track 1", "on 1/0/60@0", "off 1/0/60@96", "text@112 la", "on 1/0/62@241",
                   "end@12529", "track 2", "end@2097200"}},
        NotesCase{"TheSecondTrackOnly",
                  {2},
                  SIZE_MAX,
                  {"header 1/2/480", "track 1", "text@112 la", "end@12529", "track 2", "on 2/0/64@2097152",
                   "off 2/0/64@2097184", "on 2/0/64@2097200", "end@2097200"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The reader says what its decoder says.
TEST(Reader, WantsNoMoreOnceItsDecoderDoesNot) {
  // Both ways for a reader to stop wanting bytes are tried: a header that cannot be read, and
  // Finish.
  TimedLyricReader reader;
  reader.Feed(BytesOf("MThd"));
  EXPECT_TRUE(reader.WantsMore());
  // Completes the header length as 5, less than the six bytes a MIDI header needs, so nothing that
  // follows could make it readable.
  reader.Feed(Bytes{0, 0, 0, 5});
  EXPECT_FALSE(reader.WantsMore());
  // A second reader that is not fed at all, so that only Finish can change its answer.
  TimedLyricReader finished;
  Utf8WordDecoder words;
  (void)finished.Finish(words);
  EXPECT_FALSE(finished.WantsMore());
}

}  // namespace
}  // namespace verslab::timed
