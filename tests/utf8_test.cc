// The one UTF-8 codec: what it takes as a code point, and what it refuses.
#include <gtest/gtest.h>

#include <string>

#include "text/utf8.h"

namespace verslab::text {
namespace {

TEST(Utf8, DecodesTheShortestFormsAlone) {
  const struct {
    std::string bytes;
    char32_t codePoint;  // of the first sequence
    std::size_t length;  // 0: refused
    std::size_t wtf8Length;  // the same with lone surrogates taken
    std::size_t replaced;    // the bytes one U+FFFD stands for where refused
  } cases[] = {
      {"A", U'A', 1, 1, 0},
      {"\xC3\xA9", U'\u00E9', 2, 2, 0},
      {"\xE2\x80\xAE", U'\u202E', 3, 3, 0},
      {"\xF0\x9F\x8E\xA4", U'\U0001F3A4', 4, 4, 0},
      {"\xF4\x8F\xBF\xBF", U'\U0010FFFF', 4, 4, 0},
      {"\xC0\x80", 0, 0, 0, 1},          // overlong NUL
      {"\xC1\xBF", 0, 0, 0, 1},          // overlong
      {"\xE0\x9F\xBF", 0, 0, 0, 1},      // overlong
      {"\xF0\x8F\xBF\xBF", 0, 0, 0, 1},  // overlong
      {"\xF4\x90\x80\x80", 0, 0, 0, 1},  // past U+10FFFF
      {"\xF5\x80\x80\x80", 0, 0, 0, 1},
      {"\x80", 0, 0, 0, 1},              // a continuation byte alone
      {"\xC3", 0, 0, 0, 1},              // cut short
      {"\xE2\x80", 0, 0, 0, 2},
      {"\xF0\x9F\x8E", 0, 0, 0, 3},
      {"\xE2\x28\xAE", 0, 0, 0, 1},      // a second byte that continues nothing
      {"\xF0\x9F\x28\xA4", 0, 0, 0, 2},  // a third
      {"\xED\xA0\x80", 0, 0, 3, 1},      // U+D800
      {"\xED\xBF\xBF", 0, 0, 3, 1},      // U+DFFF
      {"\xED\x9F\xBF", U'\uD7FF', 3, 3, 0},
  };
  for (const auto& c : cases) {
    const Decoded d = DecodeFirst(c.bytes);
    EXPECT_EQ(d.length, c.length) << c.bytes;
    if (c.length != 0) {
      EXPECT_EQ(d.codePoint, c.codePoint) << c.bytes;
    }
    EXPECT_EQ(DecodeFirst(c.bytes, Surrogates::kAccepted).length, c.wtf8Length) << c.bytes;
    EXPECT_EQ(IsValid(c.bytes), c.length == c.bytes.size()) << c.bytes;
    const Decoded shown = DecodeReplacing(c.bytes);
    EXPECT_EQ(shown.length, c.length != 0 ? c.length : c.replaced) << c.bytes;
    EXPECT_EQ(shown.codePoint, c.length != 0 ? c.codePoint : kReplacement) << c.bytes;
  }
}

TEST(Utf8, EncodesWhatItDecodes) {
  for (const char32_t c : {U'\0', U'\x7F', U'\x80', U'\u07FF', U'\u0800', U'\uD7FF', U'\uE000', U'\uFFFD',
                           U'\U00010000', U'\U0010FFFF'}) {
    std::string bytes;
    Append(c, bytes);
    const Decoded d = DecodeFirst(bytes);
    EXPECT_EQ(d.codePoint, c);
    EXPECT_EQ(d.length, bytes.size());
  }
  // A lone surrogate goes out as WTF-8 and comes back only as such.
  std::string surrogate;
  Append(0xDC80, surrogate);
  EXPECT_EQ(surrogate, "\xED\xB2\x80");
  EXPECT_EQ(DecodeFirst(surrogate).length, 0u);
  EXPECT_EQ(DecodeFirst(surrogate, Surrogates::kAccepted).codePoint, char32_t{0xDC80});
}

}  // namespace
}  // namespace verslab::text
