// The LRC text: stamps, tags, the enhanced form, and the words converted
// to clean UTF-8 on their way in.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "formats/format.h"
#include "formats/transcoded_copy.h"
#include "hand_lyric.h"
#include "timed/text_encoding.h"
#include "timed/timed_lyric.h"

#if __has_include(<iconv.h>)
#include <iconv.h>
#define VERSLAB_HAS_ICONV 1
#endif

namespace verslab::timed {
namespace {

using formats::testing::Clear;
using formats::testing::HandLine;
using formats::testing::Line;
using formats::testing::Lyric;

HandLine Paragraph(std::uint32_t centiseconds) { return Clear(centiseconds); }

std::string Plain(const TimedLyric& lyric, Transcoder* transcoder = nullptr) {
  return formats::Render(formats::Format::kLrc, formats::TranscodedCopy(lyric, transcoder), {});
}

std::string Words(const TimedLyric& lyric, Transcoder* transcoder = nullptr) {
  return formats::Render(formats::Format::kLrc, formats::TranscodedCopy(lyric, transcoder), {.words = true});
}

TEST(LrcText, StampsTagsAndParagraphs) {
  const TimedLyric lyric = Lyric(
      {Line({{1234, "Hel"}, {1260, "lo"}}), Paragraph(1300), Line({{6000, "Bye"}}), Clear(6150)}, "Song", "Singer", 6500);
  EXPECT_EQ(Plain(lyric),
            "[ti:Song]\n[ar:Singer]\n[length:01:05.00]\n[00:12.34]Hello\n[00:13.00]\n[01:00.00]Bye\n[01:01.50]\n");
  EXPECT_EQ(Words(lyric),
            "[ti:Song]\n[ar:Singer]\n[length:01:05.00]\n[00:12.34]<00:12.34>Hel<00:12.60>lo<00:13.00>\n[00:13.00]\n"
            "[01:00.00]<01:00.00>Bye<01:01.50>\n[01:01.50]\n");
}

// The lines are views into one store: a line taken on its own, even a
// temporary one, still reads its syllables.
TEST(LrcText, ALinesSyllablesReadFromTheStore) {
  const TimedLyric lyric = Lyric({Line({{10, "Hel"}, {20, "lo"}}), Paragraph(30), Line({{40, "Bye"}, {50, ""}})});
  std::string seen;
  for (const Syllable s : lyric.lines[0].syllables) {
    seen += std::string(s.bytes) + "@" + std::to_string(s.centiseconds) + " ";
  }
  EXPECT_EQ(seen, "Hel@10 lo@20 ");
  EXPECT_EQ(lyric.lines.size(), 3u);
  EXPECT_TRUE(lyric.lines[1].syllables.empty());
  EXPECT_EQ(lyric.lines[1].centiseconds, 30u);
  EXPECT_EQ(lyric.lines.back().syllables.Joined(), "Bye");
  EXPECT_EQ(lyric.lines.back().syllables.back().bytes, "");
}

TEST(LrcText, MinutesPassNinetyNine) {
  const TimedLyric lyric =
      Lyric({Line({{599999, "a"}}), Line({{600000, "b"}}), Line({{4294967295u, "c"}}), Clear(4294967295u)});
  EXPECT_EQ(Plain(lyric), "[length:715827:52.95]\n[99:59.99]a\n[100:00.00]b\n[715827:52.95]c\n[715827:52.95]\n");
}

TEST(LrcText, BlanksStayBeforeTheStampOfTheirWord) {
  const TimedLyric lyric = Lyric({Line({{100, "one"}, {150, " two"}, {200, " "}, {250, "three "}}), Clear(300)});
  EXPECT_EQ(Words(lyric), "[length:00:03.00]\n[00:01.00]<00:01.00>one <00:01.50>two <00:02.50>three <00:03.00>\n[00:03.00]\n");
}

TEST(LrcText, TagsWithoutWordsAreLeftOut) {
  EXPECT_EQ(Plain(Lyric({Line({{0, "a"}}), Clear(1)}, " ", "\r")), "[length:00:00.01]\n[00:00.00]a\n[00:00.01]\n");
  EXPECT_EQ(Plain(Lyric({Line({{0, "a"}}), Clear(1)}, "Song\r", "")),
            "[ti:Song]\n[length:00:00.01]\n[00:00.00]a\n[00:00.01]\n");
}

TEST(LrcText, ControlCharactersNeverReachTheText) {
  const std::string controls("a\0b\rc\nd\x1B\x7F" "e\tf", 12);
  const TimedLyric lyric = Lyric({Line({{0, controls}, {10, "\xC2\x85g"}}), Clear(20)});
  EXPECT_EQ(Plain(lyric), "[length:00:00.20]\n[00:00.00]abcde fg\n[00:00.20]\n");
}

TEST(LrcText, ACharacterSplitBetweenSyllablesGoesWithItsFirst) {
  // "né" with the é's two bytes in two events, then "e".
  const TimedLyric lyric = Lyric({Line({{0, "n\xC3"}, {10, "\xA9"}, {20, "e"}}), Clear(30)});
  EXPECT_EQ(Plain(lyric), "[length:00:00.30]\n[00:00.00]n\xC3\xA9" "e\n[00:00.30]\n");
  EXPECT_EQ(Words(lyric), "[length:00:00.30]\n[00:00.00]<00:00.00>n\xC3\xA9<00:00.20>e<00:00.30>\n[00:00.30]\n");
}

struct EncodingCase {
  const char* name;
  const char* encoding;  // of the built-in tables; "" for none
  std::string words;
  std::string lrc;
  friend void PrintTo(const EncodingCase& c, std::ostream* os) { *os << c.name; }
};

class Encoding : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(Encoding, WordsBecomeUtf8) {
  const EncodingCase& c = GetParam();
  auto transcoder = BuiltInTranscoder(c.encoding);
  ASSERT_EQ(transcoder == nullptr, std::string(c.encoding).empty());
  EXPECT_EQ(Plain(Lyric({Line({{0, c.words}}), Clear(1)}), transcoder.get()),
            "[length:00:00.01]\n[00:00.00]" + c.lrc + "\n[00:00.01]\n");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Encoding,
    ::testing::Values(
        EncodingCase{"Windows1252", "windows-1252", "Caf\xE9 \x80 \x93quoted\x94", "Caf\xC3\xA9 \xE2\x82\xAC \xE2\x80\x9Cquoted\xE2\x80\x9D"},
        EncodingCase{"Windows1252HoleIsReplaced", "windows-1252", "a\x81" "b", "a\xEF\xBF\xBD" "b"},
        EncodingCase{"Windows1251", "windows-1251", "\xCF\xF0\xE8\xE2\xE5\xF2 \xB8\xA8", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xD1\x91\xD0\x81"},
        EncodingCase{"Windows1251HoleIsReplaced", "windows-1251", "\x98", "\xEF\xBF\xBD"},
        EncodingCase{"Latin1", "ISO-8859-1", "\xE9\xFF", "\xC3\xA9\xC3\xBF"},
        EncodingCase{"Utf8StaysAsItIs", "windows-1251", "\xD0\x9F\xD1\x80\xD0\xB8 caf\xC3\xA9", "\xD0\x9F\xD1\x80\xD0\xB8 caf\xC3\xA9"},
        EncodingCase{"NoTranscoderGivesAReplacementForEachByte", "", "caf\xE9\xE8!", "caf\xEF\xBF\xBD\xEF\xBF\xBD!"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Encoding, BuiltInTablesByName) {
  for (const char* name : {"windows-1252", "WINDOWS-1252", "cp1252", "windows-1251", "CP1251", "iso-8859-1", "Latin1"}) {
    EXPECT_NE(BuiltInTranscoder(name), nullptr) << name;
  }
  for (const char* name : {"", "utf-8", "shift_jis", "windows-125", "windows-12521"}) {
    EXPECT_EQ(BuiltInTranscoder(name), nullptr) << name;
  }
}

#ifdef VERSLAB_HAS_ICONV
// Every byte of each table as the C library's converter has it; its holes
// (where it refuses a byte) are U+FFFD.
TEST(Encoding, TablesAgreeWithTheCLibrary) {
#ifdef VERSLAB_ALL_STATIC
  GTEST_SKIP() << "a static binary cannot load the C library's converters; the native build compares the tables";
#endif
  for (const char* name : {"WINDOWS-1252", "WINDOWS-1251", "ISO-8859-1"}) {
    iconv_t cd = iconv_open("UTF-8", name);
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1)) << name;
    auto table = BuiltInTranscoder(name);
    for (int b = 0x80; b <= 0xFF; ++b) {
      char in = static_cast<char>(b);
      char out[8] = {};
      char* inAt = &in;
      char* outAt = out;
      std::size_t inLeft = 1, outLeft = sizeof out;
      std::string expected;
      if (iconv(cd, &inAt, &inLeft, &outAt, &outLeft) == static_cast<std::size_t>(-1)) {
        expected = "\xEF\xBF\xBD";
      } else {
        expected.assign(out, outAt);
      }
      std::string got;
      table->ToUtf8(std::string(1, in), got);
      EXPECT_EQ(got, expected) << name << " byte " << b;
    }
    iconv_close(cd);
  }
}
#endif

struct Utf8Case {
  const char* name;
  std::string text;
  bool valid;
  std::string clean;
  friend void PrintTo(const Utf8Case& c, std::ostream* os) { *os << c.name; }
};

class Utf8 : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8, CheckedAndCleaned) {
  EXPECT_EQ(IsValidUtf8(GetParam().text), GetParam().valid);
  std::string clean;
  AppendCleanUtf8(GetParam().text, clean);
  EXPECT_EQ(clean, GetParam().clean);
}

const std::string kFffd = "\xEF\xBF\xBD";

INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8,
    ::testing::Values(Utf8Case{"Ascii", "abc", true, "abc"},
                      Utf8Case{"TwoThreeFour", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xA4", true, "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xA4"},
                      Utf8Case{"Overlong", "\xC0\xAF", false, kFffd + kFffd},
                      Utf8Case{"OverlongThree", "\xE0\x80\xAF", false, kFffd + kFffd + kFffd},
                      Utf8Case{"Surrogate", "\xED\xA0\x80", false, kFffd + kFffd + kFffd},
                      Utf8Case{"PastTheLast", "\xF4\x90\x80\x80", false, kFffd + kFffd + kFffd + kFffd},
                      Utf8Case{"CutShort", "a\xE2\x82", false, "a" + kFffd + kFffd},
                      Utf8Case{"LoneContinuation", "\x80z", false, kFffd + "z"},
                      Utf8Case{"C1Control", "a\xC2\x80" "b", true, "ab"},
                      Utf8Case{"Tab", "a\tb", true, "a b"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Detection, SampleHoldsTheTagsAndEveryWord) {
  const TimedLyric lyric = Lyric({Line({{0, "Hel"}, {1, "lo"}}), Paragraph(2), Line({{3, "\xE9t\xE9"}})}, "T", "A");
  EXPECT_EQ(SampleForDetection(lyric), "T\nA\nHello\n\n\xE9t\xE9");
}

}  // namespace
}  // namespace verslab::timed
