/*
 * Feeds hand-built karaoke files to the scanner and compares the lyric it stores, byte for byte.
 * Most tests go through Extract, which runs input to sink and returns the status with the stored
 * bytes; LyricOf wraps it for runs that must succeed and removes the trailer block. The later
 * tests use small sinks, short inputs and a reader without memory to pin what is left after a
 * failure and where it is reported.
 */
#include "engine/lyric_scanner.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "support/fixtures.h"
#include "support/kar_builder.h"
#include "support/memory_files.h"

namespace verslab {
namespace {

using testing::AsText;
using testing::Bytes;
using testing::BytesOf;
using testing::Concat;
using testing::Extract;
using testing::Extraction;
using testing::HeaderChunk;
using testing::kTrailerBlock;
using testing::KarFile;
using testing::MemoryInput;
using testing::MemorySink;
using testing::TrackBuilder;
using testing::TrackChunk;



// The lyric that a file gives, trailer checked and taken off.
std::string LyricOf(const Bytes& file) {
  const Extraction e = Extract(file);
  // Does not stop the run, so the trailer check and the caller's comparison still report what was
  // stored.
  EXPECT_TRUE(e.status.ok()) << "failed with " << e.status.number();
  const std::string out = AsText(e.stored);
  // The size is compared first because the subtraction is unsigned and would wrap for an output
  // shorter than the trailer.
  if (out.size() < kTrailerBlock.size() || out.substr(out.size() - kTrailerBlock.size()) != kTrailerBlock) {
    ADD_FAILURE() << "no trailer block at the end";
    return out;
  }
  return out.substr(0, out.size() - kTrailerBlock.size());
}

TEST(LyricScanner, WorkedExampleGivesItsEightyEightBytes) {
  // Header 14 bytes, first chunk 8 + 12, second chunk 8 + 44: 86 in all. "Info" has no backslash
  // and gives nothing. The lyric is 17 bytes with its two line ends, and the trailer's 71 make 88.
  const Bytes file = {
      0x4D, 0x54, 0x68, 0x64, 0x00, 0x00, 0x00, 0x06, 0x00, 0x01, 0x00, 0x02, 0x01, 0xE0,
      0x4D, 0x54, 0x72, 0x6B, 0x00, 0x00, 0x00, 0x0C, 0x00, 0xFF, 0x01, 0x04, 0x49, 0x6E,
      0x66, 0x6F, 0x00, 0xFF, 0x2F, 0x00, 0x4D, 0x54, 0x72, 0x6B, 0x00, 0x00, 0x00, 0x2C,
      0x00, 0xFF, 0x01, 0x04, 0x5C, 0x48, 0x65, 0x6C, 0x00, 0x90, 0x3C, 0x64, 0x60, 0xFF,
      0x01, 0x03, 0x6C, 0x6F, 0x2F, 0x00, 0x80, 0x3C, 0x40, 0x60, 0xFF, 0x01, 0x05, 0x77,
      0x6F, 0x72, 0x6C, 0x64, 0x60, 0xFF, 0x01, 0x04, 0x5C, 0x42, 0x79, 0x65, 0x00, 0xFF,
      0x2F, 0x00};
  ASSERT_EQ(file.size(), 86u);
  const Extraction e = Extract(file);
  ASSERT_TRUE(e.status.ok());
  EXPECT_EQ(AsText(e.stored), "Hello\r\nworld\r\nBye" + kTrailerBlock);
  EXPECT_EQ(e.stored.size(), 88u);
}

// The expected lyric is without the trailer block, as LyricOf returns it.
struct LyricCase {
  const char* name;
  Bytes file;
  std::string lyric;
};

// The rules behind the cases: a backslash makes its chunk the lyric track, and characters of a
// chunk count only after one. The first backslash in the file writes no line end, each later one
// does. A slash writes a line end in any chunk once a backslash has been seen, and nothing before
// that. In "x\two" the x is lost, the backslash ends the line, and "two" is kept.
std::vector<LyricCase> LyricCases() {
  const Bytes info = TrackBuilder().Text("@KMIDI KARAOKE FILE").Text("@TSong").Chunk();
  return {
      {"no tracks", HeaderChunk(1, 0), ""},
      {"no backslash anywhere", KarFile({TrackBuilder().Text("/one").Text("/two").Chunk()}), ""},
      {"first backslash opens no empty line",
       KarFile({info, TrackBuilder().Text("\\Twin").Text("kle").Text("/twin").Chunk()}),
       "Twinkle\r\ntwin"},
      {"slash before the first backslash is dropped",
       KarFile({TrackBuilder().Text("/a").Text("\\b").Chunk()}), "b"},
      {"two marks in a row give an empty line",
       KarFile({TrackBuilder().Text("\\a//b\\c").Chunk()}), "a\r\n\r\nb\r\nc"},
      {"empty text event",
       KarFile({TrackBuilder().Text("\\a").Text("").Text("b").Chunk()}), "ab"},
      {"other chunks lose characters but keep their marks",
       KarFile({TrackBuilder().Text("\\one").Chunk(),
                TrackBuilder().Text("x/y").Chunk(),
                TrackBuilder().Text("/z").Text("more").Chunk()}),
       "one\r\n\r\n"},
      {"a backslash elsewhere moves the lyric track",
       KarFile({TrackBuilder().Text("\\one").Chunk(), TrackBuilder().Text("x\\two").Chunk(),
                TrackBuilder().Text("\\").Chunk()}),
       "one\r\ntwo\r\n"},
      {"FF FF 01 starts no text event",
       KarFile({TrackBuilder().Text("\\a").Raw({0x00, 0xFF, 0xFF, 0x01, 0x02, 'Q', 'R'}).Chunk()}),
       "a"},
      {"FF 01 inside other data starts a text event",
       KarFile({TrackBuilder().Text("\\a").Raw({0x90, 0xFF, 0x01, 0x01, 'Z'}).Chunk()}), "aZ"},
      {"0xFF inside a text is a character",
       KarFile({TrackBuilder().Text("\\a").Raw({0x00, 0xFF, 0x01, 0x03, 0xFF, 0x01, 0x41}).Chunk()}),
       "a\xFF\x01" "A"},
      {"long length byte 0x81 takes 129 bytes, the second length byte first",
       KarFile({TrackBuilder().Text("\\").Text(std::string(128, 'x')).Chunk()}),
       std::string(1, '\0') + std::string(128, 'x')},
      {"control bytes pass through",
       KarFile({TrackBuilder().Text(std::string("\\a\0\n\r\x1A" "b", 7)).Chunk()}),
       std::string("a\0\n\r\x1A" "b", 6)},
      {"lyric meta events carry nothing",
       KarFile({TrackBuilder().Meta(0x05, "\\hello").Meta(0x05, "/world").Chunk()}), ""},
      {"header length other than six: fourteen bytes all the same",
       Concat({BytesOf("MThd"), {0, 0, 0, 9, 0, 1, 0, 1, 0, 0x60},
               TrackBuilder().Text("\\ok").Chunk()}),
       "ok"},
  };
}

TEST(LyricScanner, CasesOfTheLyricRules) {
  for (const LyricCase& c : LyricCases()) {
    // Names the case in failures raised inside LyricOf as well.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LyricOf(c.file), c.lyric);
  }
}

TEST(LyricScanner, TextPastTheChunksEndIsReadWholeAndTheNextChunkStartsAfterIt) {
  // Chunk 1 declares 4 bytes but its text runs 6 bytes further; chunk 2's
  // header then follows the text.
  const Bytes file = Concat({HeaderChunk(1, 2), BytesOf("MTrk"), {0, 0, 0, 4},
                             {0x00, 0xFF, 0x01, 0x07}, BytesOf("\\abcdef"),
                             TrackBuilder().Text("/g").Chunk()});
  // The four declared bytes are 00 FF 01 07, so the whole text lies past the chunk's end. The "/g"
  // adds just its line end, as its chunk has no backslash; a walk that lost its place would not
  // find it.
  EXPECT_EQ(LyricOf(file), "abcdef\r\n");
}

TEST(LyricScanner, OnlyTheLowSixteenBitsOfAChunkLengthCount) {
  // Length 00 01 00 10: 16 bytes walked, then the next 8 are a chunk header.
  Bytes events = TrackBuilder().Text("\\walked").Events();  // 10 bytes
  // Sets the walked part to exactly the 16 bytes that the low half of the length declares; the
  // full value would be 65552.
  events.resize(16, 0x00);
  // The tag "junk" shows that a chunk is taken by its position, not by its name.
  const Bytes fakeHeader = Concat({BytesOf("junk"), {0, 0, 0, 5}});
  const Bytes file = Concat({HeaderChunk(1, 2), BytesOf("MTrk"), {0x00, 0x01, 0x00, 0x10}, events,
                             fakeHeader, {0x00, 0xFF, 0x01, 0x02}, BytesOf("\\x")});
  EXPECT_EQ(LyricOf(file), "walked\r\nx");
}

TEST(LyricScanner, AChunkOf65535BytesIsWalkedToItsEndAndNoFurther) {
  Bytes events = TrackBuilder().Text("\\big").Events();
  events.resize(65535 - 3, 0x00);
  // An empty text event, so the walk meets the chunk's end right after reading a length. One byte
  // too many would eat into the next header and lose "next".
  events.insert(events.end(), {0xFF, 0x01, 0x00});  // ends exactly at the chunk's end
  const Bytes file = KarFile({TrackChunk(events), TrackBuilder().Text("\\next").Chunk()});
  EXPECT_EQ(LyricOf(file), "big\r\nnext");
}

TEST(LyricScanner, EveryChunkNumberUpTo65535CanHoldTheLyric) {
  // 65535 empty chunks; backslashes in chunks 32768 and 65535.
  std::vector<Bytes> tracks(65535, TrackChunk({}));
  // Index 32767 is chunk 32768, the first number beyond a signed 16-bit range; index 65534 is
  // chunk 65535, the largest an unsigned one holds.
  tracks[32767] = TrackBuilder().Text("\\high").Chunk();
  tracks[65534] = TrackBuilder().Text("\\top").Chunk();
  EXPECT_EQ(LyricOf(KarFile(tracks)), "high\r\ntop");
}

TEST(LyricScanner, ConsumesExactlyTheFourteenHeaderBytesWhenThereAreNoTracks) {
  MemoryInput input(Concat({HeaderChunk(0, 0), BytesOf("rest")}));
  MemorySink sink;
  // Reader, writer and scanner are put together by hand here because the check needs the reader's
  // position afterwards. The reader must be opened before the scan.
  BlockReader reader(input);
  LyricWriter writer(sink);
  LyricScanner scanner(reader, writer);
  ASSERT_TRUE(reader.OpenReader().ok());
  ASSERT_TRUE(scanner.ScanTracks().ok());
  EXPECT_EQ(reader.BufferPos(), 14u);
}

TEST(LyricScanner, ADamagedFileRunsIntoZerosAndThenTheEndOfTheInput) {
  // A chunk longer than the file: its walk passes the data, finds zeros, and
  // the refill after the block ends the run with 100.
  const Bytes file = Concat({HeaderChunk(1, 1), BytesOf("MTrk"), {0, 0, 0xFF, 0xFF},
                             TrackBuilder().Text("\\cut").Events()});
  MemoryInput input(file);
  input.ReportSize(0);  // force full-block reads: the very first one is short
  MemorySink sink;
  EXPECT_EQ(Extract(input, sink).status.number(), errors::kShortRead);

  // This input reports its real size, but the chunk's 65520 bytes reach past one block, so the
  // walk needs a refill that has no data.
  const Bytes wide = Concat({HeaderChunk(1, 2), BytesOf("MTrk"), {0, 0, 0xFF, 0xF0},
                             TrackBuilder().Text("\\cut").Events()});
  const Extraction e = Extract(wide);
  EXPECT_EQ(e.status.number(), errors::kShortRead);
  EXPECT_TRUE(e.stored.empty()) << "3 bytes of lyric never fill a block";
}

TEST(LyricScanner, BytesPastTheEndOfTheDataNeverComeBackAsLyric) {
  // 64001 bytes: the second chunk's header ends with the file and declares
  // 1000 bytes, which the walk takes from the buffer past the data. Those must
  // not be block 1's leftovers, which hold the text "\real" at offset 23.
  Bytes events = TrackBuilder().Text("\\real").Events();
  // The padding makes 14 + 8 + events + 8 come to 64001, so that just the last byte of the length
  // falls beyond the first 64000.
  events.resize(64001 - 14 - 8 - 8, 0x00);
  Bytes file = Concat({HeaderChunk(1, 2), TrackChunk(events), BytesOf("MTrk"), {0, 0, 0x03, 0xE8}});
  ASSERT_EQ(file.size(), 64001u);
  // The text must lie within the first 1000 bytes of the buffer, or the second walk would not
  // reach it. Stale bytes would then show as a second "real" after a line end.
  ASSERT_EQ(file[26], '\\');
  EXPECT_EQ(LyricOf(file), "real");
}

TEST(LyricScanner, AFullDiskKeepsTheCompleteBlocksOnly) {
  // Text() with more than 127 characters would write a two-byte length, whose second byte ends up
  // in the lyric; the pieces avoid that.
  const Bytes file = KarFile({TrackBuilder().TextInPieces("\\" + std::string(200, 'a')).Chunk()});
  MemoryInput input(file);
  // The output would be 200 + 71 bytes. The second block holds the last 72 letters and 56 bytes of
  // trailer, and the sink has room for 50 of its 128.
  MemorySink sink(128 + 50);
  const Extraction e = Extract(input, sink);
  EXPECT_EQ(e.status.number(), errors::kShortWrite);
  EXPECT_TRUE(e.status.where().segment == SegmentOf("engine/lyric_scanner.h") ||
              e.status.where().segment == SegmentOf("engine/lyric_scanner.cc"));
  // The first block landed whole, the second was cut by the disk.
  EXPECT_EQ(AsText(Bytes(e.stored.begin(), e.stored.begin() + 128)), std::string(128, 'a'));
  // The failed write counts, and none is tried after it.
  EXPECT_EQ(sink.Writes(), 2);
}

TEST(LyricScanner, WritesGoOutInWholeBlocksAndTheRestAtTheEnd) {
  const Bytes file = KarFile({TrackBuilder().TextInPieces("\\" + std::string(250, 'b')).Chunk()});
  MemoryInput input(file);
  MemorySink sink;
  const Extraction e = Extract(input, sink);
  ASSERT_TRUE(e.status.ok());
  // The trailer shares blocks with the lyric: the second block is 122 letters and the trailer's
  // first 6 bytes.
  EXPECT_EQ(e.stored.size(), 250 + kTrailerBlock.size());
  EXPECT_EQ(sink.Writes(), 3);  // 128, 128, and the 65 left at the flush
}

TEST(LyricScanner, EveryFailingStepHasALocationOfItsOwn) {
  auto failureWith = [](const Bytes& file, std::size_t capacity) {
    MemoryInput input(file);
    MemorySink sink(capacity);
    return Extract(input, sink).status;
  };
  // A lyric of n characters puts the 128th byte, the one whose write fails,
  // into a different write step for each n.
  auto lyricOf = [](std::size_t n, std::string_view tail = "") {
    return KarFile({TrackBuilder().TextInPieces("\\" + std::string(n, 'c') + std::string(tail)).Chunk()});
  };
  // A capacity of 0 makes the first full block fail, at the step that adds byte 128. With 60
  // characters that is the trailer's 68th byte, with 58 its 70th of 71.
  std::vector<std::pair<const char*, Status>> failures = {
      {"byte", failureWith(lyricOf(128), 0)},
      {"line end", failureWith(lyricOf(127, "/"), 0)},
      {"first trailer line ends", failureWith(lyricOf(127), 0)},
      {"trailer line", failureWith(lyricOf(100), 0)},
      {"line end after the trailer line", failureWith(lyricOf(60), 0)},
      {"last line end", failureWith(lyricOf(58), 0)},
      {"short read", Extract(Bytes{}).status},
  };
  const Bytes empty = HeaderChunk(1, 0);
  MemoryInput input(empty);
  // The allocator hands back empty memory, so opening fails before any scan.
  BlockReader noBuffer(input, [](std::size_t) { return BlockMemory(); });
  failures.emplace_back("no buffer", noBuffer.OpenReader());

  std::set<std::pair<std::uint16_t, std::uint16_t>> seen;
  for (const auto& [name, status] : failures) {
    EXPECT_FALSE(status.ok()) << name;
    EXPECT_NE(status.where().segment, SegmentOf("frontend/run_driver.cc"))
        << name << " failed later than meant";
    // emplace gives false for a pair already in the set, so two steps with the same segment and
    // offset fail here.
    EXPECT_TRUE(seen.emplace(status.where().segment, status.where().offset).second)
        << name << " shares its location";
  }
}

}  // namespace
}  // namespace verslab
