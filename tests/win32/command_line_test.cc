// The command line as Windows splits it, and names between UTF-16 and the
// tool's UTF-8 (WTF-8 where a name holds a lone surrogate).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/internal.h"

namespace verslab::win32 {
namespace {

using Args = std::vector<std::string>;

TEST(CommandLine, SplitAsEveryWindowsProgramSplitsIt) {
  struct Case {
    const wchar_t* line;
    Args args;
  };
  const Case cases[] = {
      {L"verslab.exe", {}},
      {L"verslab.exe song.kar", {"song.kar"}},
      {L"verslab.exe   song.kar\textra.kar ", {"song.kar", "extra.kar"}},
      {L"verslab.exe \"My Song.kar\" extra", {"My Song.kar", "extra"}},
      {L"\"C:\\Program Files\\verslab.exe\" C:\\SONGS\\HIT.KAR", {"C:\\SONGS\\HIT.KAR"}},
      {L"verslab.exe \"\" \" \"", {"", " "}},
      {L"verslab.exe a\\\"b.kar", {"a\"b.kar"}},
      {L"verslab.exe \"a\"\"b\".kar", {"a\"b.kar"}},
      {L"verslab.exe caf\u00e9.kar Stra\u00dfe.KAR", {"caf\xC3\xA9.kar", "Stra\xC3\x9F" "e.KAR"}},
      {L"verslab.exe \u041f\u0435\u0441\u043d\u044f.kar \u6b4c.kar",
       {"\xD0\x9F\xD0\xB5\xD1\x81\xD0\xBD\xD1\x8F.kar", "\xE6\xAD\x8C.kar"}},
      {L"verslab.exe \U0001F3B5.kar", {"\xF0\x9F\x8E\xB5.kar"}},
      {L"verslab.exe \xD800.kar", {"\xED\xA0\x80.kar"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SplitCommandLine(c.line), c.args) << Wtf8FromWide(c.line);
  }
}

TEST(Names, EveryUtf16NameComesBackUnchanged) {
  const std::wstring names[] = {
      L"song.kar", L"caf\u00e9.kar", L"\u6b4c\u3046.kar", L"\U0001F3B5\U0001F3B6.kar",
      // Lone surrogates, and a low one before a high one, are no pair.
      L"\xD800.kar", L"a\xDFFF", L"\xDC00\xD800", L"\xD83C", L"x\xD83C\xDFB5\xD83C",
  };
  for (const std::wstring& name : names) {
    EXPECT_EQ(WideFromWtf8(Wtf8FromWide(name)), name) << Wtf8FromWide(name);
  }
  EXPECT_EQ(Wtf8FromWide(L"\xD83C\xDFB5"), "\xF0\x9F\x8E\xB5") << "a pair is one code point";
  EXPECT_EQ(Wtf8FromWide(L"\xDC00\xD800"), "\xED\xB0\x80\xED\xA0\x80");
}

TEST(Names, OnTheScreenALoneSurrogateIsTheReplacementCharacter) {
  struct Case {
    std::string text;
    std::u32string shown;
  };
  const Case cases[] = {
      {"a\xC3\xA9\xE6\xAD\x8C\xF0\x9F\x8E\xB5", U"a\u00e9\u6b4c\U0001F3B5"},
      {"\xED\xA0\x80.kar", U"\uFFFD.kar"},
      {"\xED\xBF\xBF", U"\uFFFD"},
      // What is no UTF-8 at all: one replacement per byte that starts nothing.
      {"\xFF\x80", U"\uFFFD\uFFFD"},
      {"\xC0\xAF", U"\uFFFD\uFFFD"},
      {"\xE0\x80\x80", U"\uFFFD\uFFFD\uFFFD"},
      {"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"\xE6\xAD", U"\uFFFD\uFFFD"},
  };
  for (const Case& c : cases) {
    std::u32string shown;
    for (std::size_t pos = 0; pos < c.text.size();) shown += NextShownCodePoint(c.text, pos);
    EXPECT_EQ(shown, c.shown) << c.text;
  }
}

TEST(Names, TheSystemsFormHoldsNamesOfAnyLength) {
  EXPECT_EQ(LongPathForm(L"C:\\SONGS\\HIT.KAR"), L"\\\\?\\C:\\SONGS\\HIT.KAR");
  EXPECT_EQ(LongPathForm(L"\\\\server\\share\\a.kar"), L"\\\\?\\UNC\\server\\share\\a.kar");
  EXPECT_EQ(LongPathForm(L"\\\\?\\C:\\a.kar"), L"\\\\?\\C:\\a.kar");
  EXPECT_EQ(LongPathForm(L"\\\\.\\NUL"), L"\\\\.\\NUL");

  // Relative names, forward slashes and dot folders are made whole first;
  // the prefix turns that off, so it must come after.
  const std::wstring here = SystemPath(".");
  ASSERT_TRUE(here.starts_with(L"\\\\?\\")) << Wtf8FromWide(here);
  EXPECT_EQ(SystemPath("sub/dir/../song.kar"), here + L"\\sub\\song.kar");
  EXPECT_EQ(SystemPath("caf\xC3\xA9.kar"), here + L"\\caf\u00e9.kar");
  const std::string deep = std::string(200, 'a') + "\\" + std::string(200, 'b') + "\\song.kar";
  EXPECT_EQ(SystemPath(deep), here + L"\\" + std::wstring(200, L'a') + L"\\" + std::wstring(200, L'b') + L"\\song.kar");
}

}  // namespace
}  // namespace verslab::win32
