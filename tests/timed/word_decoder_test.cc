// The words' decoder: the bridge to a host's converter, the built-in
// tables, and the UTF-8 check and cleaning every decoder ends with.
#include "timed/word_decoder.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "timed/text_encoding.h"

#if __has_include(<iconv.h>)
#include <iconv.h>
#define VERSLAB_HAS_ICONV 1
#endif

namespace verslab::timed {
namespace {

struct EncodingCase {
  const char* name;
  const char* encoding;  // of the built-in tables; "" for none
  std::string words;
  std::string clean;
  friend void PrintTo(const EncodingCase& c, std::ostream* os) { *os << c.name; }
};

class Encoding : public ::testing::TestWithParam<EncodingCase> {};

// The bridge to a host's converter: words that are all UTF-8 stay so,
// others through the converter chosen for them.
TEST_P(Encoding, WordsBecomeCleanUtf8) {
  const EncodingCase& c = GetParam();
  ASSERT_EQ(BuiltInTranscoder(c.encoding) == nullptr, std::string(c.encoding).empty());
  TranscodingWordDecoder decoder([&](std::string_view) -> TranscodingWordDecoder::Choice {
    return {BuiltInTranscoder(c.encoding), c.encoding, true};
  });
  decoder.Decide(c.words);
  std::string out;
  decoder.Decode(c.words, out);
  EXPECT_EQ(out, c.clean);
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
        EncodingCase{"ControlsLeftOutATabABlankLineEndsKept", "windows-1252", std::string("a\0b\rc\nd\x1B\x7F" "e\tf\xE9", 13), "ab\rc\nde f\xC3\xA9"},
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

}  // namespace
}  // namespace verslab::timed
