// The engine's word decoder on a file's events: which encoding reads which
// bytes, named or detected.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "encodings/word_decoder.h"
#include "support/kar_builder.h"
#include "timed/timed_lyric.h"

namespace verslab::encodings {
namespace {

// One decoder's run over one file's words. The events are joined for Decide and then decoded one
// at a time, so words needs one entry per event, in the same order.
struct Case {
  std::string_view what;
  // Empty means the decoder is built without an encoding and has to detect it.
  std::optional<Encoding> named;
  // An event holding a zero byte is written with its length, since a view made from the bare
  // literal ends at the first zero: "\r\0a\0" would shrink from 4 bytes to 1.
  std::vector<std::string_view> events;
  // The first is the encoding of the words as a whole, the second that of stray events or bytes
  // read otherwise, empty when there are none. With four UTF-8 events and one holding 93 and 94,
  // they are UTF-8 and windows-1252.
  std::string_view name, others;  // what the decoder says
  std::vector<std::string_view> words;
};

// A literal is split where a letter after a hex escape would be taken as one more digit, as in
// "\x7F" "e".
const Case kCases[] = {
    {"valid UTF-8 stays UTF-8 whatever is named",
     Encoding::kWindows1251,
     {"\r\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D ", "\xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D"},
     "UTF-8",
     "",
     {"\r\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D ", "\xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D"}},
    {"named UTF-16 reads bytes that are valid UTF-8 too",
     Encoding::kUtf16Le,
     {std::string_view("\r\0a\0", 4)},
     "UTF-16LE",
     "",
     {"\ra"}},
    {"words almost all UTF-8: a stray Windows-1252 event detected on its own",
     std::nullopt,
     {"\r\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 ", "\xD0\xBC\xD0\xB8\xD1\x80 ",
      "\r\xD0\xBF\xD0\xB5\xD1\x81\xD0\xBD\xD1\x8F ", "\xD0\xBC\xD0\xBE\xD1\x8F ", "\r\x93quoted\x94"},
     "UTF-8",
     "windows-1252",
     {"\r\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 ", "\xD0\xBC\xD0\xB8\xD1\x80 ",
      "\r\xD0\xBF\xD0\xB5\xD1\x81\xD0\xBD\xD1\x8F ", "\xD0\xBC\xD0\xBE\xD1\x8F ", "\r\xE2\x80\x9Cquoted\xE2\x80\x9D"}},
    {"a stray inside an event of UTF-8, in the encoding named",
     Encoding::kWindows1251,
     {"\r\xAB\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82\xBB \xD0\xBC\xD0\xB8\xD1\x80"},
     "UTF-8",
     "windows-1251",
     {"\r\xC2\xAB\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82\xC2\xBB \xD0\xBC\xD0\xB8\xD1\x80"}},
    {"words mostly not UTF-8 are read whole in their encoding, a chance UTF-8 pair too",
     std::nullopt,
     // "её" in KOI8-R is well-formed UTF-8 alone.
     {"\r\xCB\xC1\xCC\xC9\xCE\xCB\xC1 ", "\xC5\xA3 ", "\xCB\xC1\xCC\xC9\xCE\xCB\xC1 \xCD\xCF\xD1"},
     "KOI8-R",
     "",
     {"\r\xD0\xBA\xD0\xB0\xD0\xBB\xD0\xB8\xD0\xBD\xD0\xBA\xD0\xB0 ", "\xD0\xB5\xD1\x91 ",
      "\xD0\xBA\xD0\xB0\xD0\xBB\xD0\xB8\xD0\xBD\xD0\xBA\xD0\xB0 \xD0\xBC\xD0\xBE\xD1\x8F"}},
    {"controls left out and a tab a blank, with line ends in the event and without",
     Encoding::kWindows1252,
     {std::string_view("\ra\0b\rc\nd", 8), "\x1B\x7F" "e\tf\xE9"},
     "windows-1252",
     "",
     {"\rab\rc\nd", "e f\xC3\xA9"}},
    {"a byte-order mark at the start of the first event",
     std::nullopt,
     {std::string_view("\xFF\xFE\r\0\x1F\x04\x40\x04\x38\x04 \0\x3C\x04", 14)},
     "UTF-16LE",
     "",
     {"\r\xD0\x9F\xD1\x80\xD0\xB8 \xD0\xBC"}},
    {"big-endian, beside a tag of ASCII",
     std::nullopt,
     {"Title", std::string_view("\xFE\xFF\0\r\x04\x1F\x04\x40", 8)},
     "UTF-16BE",
     "",
     {"Title", "\r\xD0\x9F\xD1\x80"}},
};

TEST(EngineWordDecoder, EachEventInTheEncodingThatReadsIt) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // A new decoder for each case, so that no decision carries over to the next.
    EngineWordDecoder decoder = c.named ? EngineWordDecoder(*c.named) : EngineWordDecoder();
    std::string sample = "\n";  // the tags' line, as the engine gives it
    // The line end goes in before each event, so the sample for "Title" starts with two of them,
    // and a byte-order mark in an event is never at the sample's very start.
    for (const std::string_view e : c.events) (sample += '\n') += e;
    decoder.Decide(sample);
    EXPECT_EQ(decoder.Name(), c.name);
    // The test of c.named comes first because *c.named may not be read when it is empty.
    // Windows-1251 named over valid UTF-8 gives false; named for the stray AB and BB it gives
    // true.
    EXPECT_EQ(decoder.OthersName(), c.others);
    // What -v says: "as --encoding names" only where it read some.
    EXPECT_EQ(decoder.AsNamed(), c.named && (c.name == InfoOf(*c.named).name || c.others == InfoOf(*c.named).name));
    std::vector<std::string> words;
    // emplace_back returns the new empty string, which Decode fills before the vector can grow
    // again and move it.
    for (const std::string_view e : c.events) decoder.Decode(e, words.emplace_back());
    // The expected views are copied into strings because vectors of different element types don't
    // compare.
    EXPECT_EQ(words, std::vector<std::string>(c.words.begin(), c.words.end()));
  }
}

// The same through the timed lyric, which gives the decoder the words as
// it finds them in a file.
TEST(EngineWordDecoder, AFilesLyricEventsComeOutAsWritten) {
  const struct {
    std::string_view what;
    std::vector<std::string_view> events;
    std::string_view name;
    // A blank that ends a line is gone here while one between syllables stays, and each list
    // closes with an empty line.
    std::vector<std::string> lines;
  } kFiles[] = {
      {"a UTF-16 byte-order mark",
       {std::string_view("\xFF\xFE\r\0\x1F\x04\x40\x04\x38\x04 \0\x3C\x04", 14)},
       "UTF-16LE",
       {"\xD0\x9F\xD1\x80\xD0\xB8 \xD0\xBC", ""}},
      {"one stray event",
       {"\r\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 ", "\xD0\xBC\xD0\xB8\xD1\x80 ", "\r\x93quoted\x94"},
       "UTF-8",
       {"\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xD0\xBC\xD0\xB8\xD1\x80", "\xE2\x80\x9Cquoted\xE2\x80\x9D", ""}},
      {"three Korean characters", {"\r\xBB\xE7\xB6\xFB\xC7\xD8 "}, "EUC-KR", {"사랑해", ""}},
  };
  for (const auto& f : kFiles) {
    SCOPED_TRACE(f.what);
    testing::TrackBuilder track;
    // Meta type 5 is the lyric event of a Standard MIDI File.
    for (const std::string_view e : f.events) track.Meta(5, e, 96);
    timed::TimedLyricReader reader;
    reader.Feed(testing::KarFile({track.Chunk()}));
    EngineWordDecoder words;
    std::vector<std::string> lines;
    // Finish runs once, in the loop's header, and is handed the decoder there, so Name() is asked
    // only after the loop. Each joined line is copied into a string of its own, which outlasts the
    // reader's result.
    for (const timed::TimedLine& line : reader.Finish(words).lines) lines.emplace_back(line.syllables.Joined());
    EXPECT_EQ(words.Name(), f.name);
    EXPECT_EQ(lines, f.lines);
  }
}

}  // namespace
}  // namespace verslab::encodings
