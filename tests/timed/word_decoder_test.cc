// The engine's own UTF-8 decoder: the words cleaned, each ill-formed start
// one U+FFFD, the line ends kept for the word sources' rules.
#include "timed/word_decoder.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace verslab::timed {
namespace {

// Both fields are std::string so that a case can hold a zero byte, given an explicit length.
struct Utf8Case {
  const char* name;
  std::string bytes;
  std::string words;
  // GoogleTest finds this by argument-dependent lookup and prints the case's name in place of its
  // raw bytes.
  friend void PrintTo(const Utf8Case& c, std::ostream* os) { *os << c.name; }
};

class Utf8Words : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Words, AreCleanUtf8) {
  Utf8WordDecoder decoder;
  // Decide sees the same bytes before Decode does, yet Detected must still be false afterwards.
  decoder.Decide(GetParam().bytes);
  std::string words;
  decoder.Decode(GetParam().bytes, words);
  EXPECT_EQ(words, GetParam().words);
  EXPECT_EQ(decoder.Name(), "UTF-8");
  EXPECT_FALSE(decoder.Detected());
}

const std::string kFffd = "\xEF\xBF\xBD";

// E2 82 opens a valid sequence, so both bytes share one U+FFFD; in E0 80 AF the 80 cannot follow
// E0, so each byte gets its own. Some literals are split after a hex escape because a following b,
// c or e would be read as a further hex digit. The length 12 keeps the controls case from ending
// at its zero byte.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8Words,
    ::testing::Values(Utf8Case{"Ascii", "abc", "abc"},
                      Utf8Case{"TwoThreeFour", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xA4", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xA4"},
                      Utf8Case{"Overlong", "\xC0\xAF", kFffd + kFffd},
                      Utf8Case{"OverlongThree", "\xE0\x80\xAF", kFffd + kFffd + kFffd},
                      Utf8Case{"Surrogate", "\xED\xA0\x80", kFffd + kFffd + kFffd},
                      Utf8Case{"PastTheLast", "\xF4\x90\x80\x80", kFffd + kFffd + kFffd + kFffd},
                      // A start cut short is one U+FFFD, as a browser shows it.
                      Utf8Case{"CutShort", "a\xE2\x82", "a" + kFffd},
                      Utf8Case{"CutShortBeforeALineEnd", "\xF0\x9F\x8E\rb", kFffd + "\rb"},
                      Utf8Case{"LoneContinuation", "\x80z", kFffd + "z"},
                      Utf8Case{"Latin1Byte", "caf\xE9!", "caf" + kFffd + "!"},
                      Utf8Case{"ControlsLeftOutATabABlankLineEndsKept", std::string("a\0b\rc\nd\x1B\x7F" "e\tf", 12), "ab\rc\nde f"},
                      Utf8Case{"C1Control", "a\xC2\x80" "b", "ab"},
                      Utf8Case{"FormatCharactersLeftOutTheJoinerKept", "a\xE2\x80\xAE" "b\xEF\xBB\xBF\xE2\x80\x8D" "c", "ab\xE2\x80\x8D" "c"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace verslab::timed
