#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "encodings/detection.h"
#include "encodings/encodings.h"

namespace verslab::encodings {
namespace {

std::string Decoded(Encoding e, std::string_view bytes) {
  std::string out;
  DecodeAppend(e, bytes, out);
  return out;
}

Encoding Named(std::string_view label) {
  Encoding e{};
  EXPECT_TRUE(EncodingNamed(label, e)) << label;
  return e;
}

TEST(EncodingNames, TheLabelsAndUsualSpellingsNameTheirEncodingInAnyCase) {
  const struct {
    std::string_view label, name;
  } kCases[] = {
      {"cp1251", "windows-1251"},  {"Windows-1251", "windows-1251"}, {" SJIS ", "Shift_JIS"},
      {"shift_jis", "Shift_JIS"},  {"Shift-JIS", "Shift_JIS"},       {"cp932", "Shift_JIS"},
      {"gb2312", "GBK"},           {"GB18030", "gb18030"},           {"euc-kr", "EUC-KR"},
      {"uhc", "CP949"},            {"KOI8-R", "KOI8-R"},             {"koi8u", "KOI8-U"},
      {"tis-620", "TIS-620"},      {"TIS620", "TIS-620"},            {"latin1", "ISO-8859-1"},
      {"ISO8859-15", "ISO-8859-15"}, {"utf8", "UTF-8"},              {"ibm866", "IBM866"},
      {"cp437", "CP437"},          {"850", "CP850"},                 {"big5-hkscs", "Big5"},
      {"eucjp", "EUC-JP"},         {"windows-874", "windows-874"},   {"utf-16", "UTF-16LE"},
  };
  for (const auto& c : kCases) EXPECT_EQ(InfoOf(Named(c.label)).name, c.name) << c.label;
}

TEST(EncodingNames, EveryLabelNamesItsOwnEncodingAndNoOther) {
  for (const EncodingInfo& info : AllEncodings()) {
    EXPECT_EQ(Named(info.name), info.encoding) << info.name;
    for (const std::string_view label : info.labels) EXPECT_EQ(Named(label), info.encoding) << label;
  }
}

TEST(EncodingNames, AWrongNameIsNoneAndTheClosestIsOffered) {
  const struct {
    std::string_view label, closest;
  } kCases[] = {{"cp12511", "cp1251"}, {"shiftjs", "Shift_JIS"}, {"koi8-z", "KOI8-R"}, {"utf-9", "UTF-8"}};
  for (const auto& c : kCases) {
    Encoding e{};
    EXPECT_FALSE(EncodingNamed(c.label, e)) << c.label;
    EXPECT_EQ(ClosestLabel(c.label), c.closest) << c.label;
  }
  EXPECT_EQ(ClosestLabel("no-such-code"), "") << "nothing near";
  Encoding e{};
  EXPECT_FALSE(EncodingNamed("", e));
  EXPECT_FALSE(EncodingNamed("--", e));
}

// Sentences in the encodings karaoke files use, and the words they are.
struct Sample {
  std::string_view encoding, bytes, words;
};
constexpr Sample kSamples[] = {
    {"windows-1250", "Za\xBF\xF3\xB3\xE6 g\xEA\x9Cl\xB9 ja\x9F\xF1, m\xF3wi\xB3 pan Tadeusz", "Zażółć gęślą jaźń, mówił pan Tadeusz"},
    {"windows-1252", "O\xF9 est la fen\xEAtre? \xC7" "a va tr\xE8s bien, gar\xE7on", "Où est la fenêtre? Ça va très bien, garçon"},
    // Each letter beyond ASCII before an ASCII letter: bytes that Shift_JIS
    // would read whole.
    {"windows-1252", "Yhteys ep\xE4onnistui, ep\xE4onnistui taas", "Yhteys epäonnistui, epäonnistui taas"},
    {"KOI8-R", "\xEB\xC1\xCC\xC9\xCE\xCB\xC1, \xCB\xC1\xCC\xC9\xCE\xCB\xC1, \xCB\xC1\xCC\xC9\xCE\xCB\xC1 \xCD\xCF\xD1", "Калинка, калинка, калинка моя"},
    {"KOI8-U", "\xF5\xCB\xD2\xC1\xA7\xCE\xC1 \xDD\xC5 \xCE\xC5 \xD7\xCD\xC5\xD2\xCC\xC1, \xA6 \xD3\xCC\xC1\xD7\xC1, \xA6 \xD7\xCF\xCC\xD1", "Україна ще не вмерла, і слава, і воля"},
    {"windows-1251", "\xD3\xEA\xF0\xE0\xBF\xED\xE0 \xF9\xE5 \xED\xE5 \xE2\xEC\xE5\xF0\xEB\xE0, \xB3 \xF1\xEB\xE0\xE2\xE0, \xB3 \xE2\xEE\xEB\xFF", "Україна ще не вмерла, і слава, і воля"},
    {"windows-1254", "\xDE" "ark\xFD s\xF6yl\xFCyorum, g\xFCzel a\xF0" "a\xE7lar\xFDn alt\xFDnda", "Şarkı söylüyorum, güzel ağaçların altında"},
    {"windows-1257", "\xD0\xEE dziesma ir \xEFoti skaista, m\xFBsu zem\xE7", "Šī dziesma ir ļoti skaista, mūsu zemē"},
    {"windows-1253", "\xD3\xE5 \xE3\xED\xF9\xF1\xDF\xE6\xF9 \xE1\xF0\xFC \xF4\xE7\xED \xEA\xFC\xF8\xE7 \xF4\xEF\xF5 \xF3\xF0\xE1\xE8\xE9\xEF\xFD", "Σε γνωρίζω από την κόψη του σπαθιού"},
    {"Shift_JIS", "\x89\xC2\x94\\\x90\xAB\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB7\x81" "B\x94\\\x97\xCD", "可能性があります。能力"},
    {"GBK", "\xC4\xE3\xCE\xCA\xCE\xD2\xB0\xAE\xC4\xE3\xD3\xD0\xB6\xE0\xC9\xEE", "你问我爱你有多深"},
    {"Big5", "\xB3\\\xA6h\xA4H\xA6" "b\xB0\xDB\xBAq", "許多人在唱歌"},
    {"EUC-KR", "\xBE\xC6\xB8\xAE\xB6\xFB \xBE\xC6\xB8\xAE\xB6\xFB \xBE\xC6\xB6\xF3\xB8\xAE\xBF\xE4", "아리랑 아리랑 아라리요"},
    // A short song of three characters, which libuchardet reads as one of
    // Cyrillic or CP850.
    {"EUC-KR", "\r\xBB\xE7\xB6\xFB\xC7\xD8 ", "\r사랑해 "},
    {"GBK", "\r\xCE\xD2\xB0\xAE\xC4\xE3 ", "\r我爱你 "},
    {"Big5", "\r\xA7\xDA\xB7R\xA7\x41 ", "\r我愛你 "},
    // Songs of a word or two, once read as East Asian ones ("мама" as GBK)
    // or in another script (Greek for the Cyrillic and Arabic, Thai and the
    // Ukrainian of syllables an event each).
    {"KOI8-R", "\xCD\xC1\xCD\xC1", "мама"},
    {"KOI8-R", "\xCD\xCF\xC7\xD5", "могу"},
    {"KOI8-R", "\xCC\xC0\xC2\xCF\xD7\xD8", "любовь"},
    {"windows-1251", "\xF1\xE5", "се"},
    {"windows-1251", "\xD1\xE1\xEE\xE9", "Сбой"},
    {"windows-1255", "\xF0\xEB\xF9\xEC", "נכשל"},
    {"windows-1256", "\xDF\xCA\xC7\xC8", "كتاب"},
    {"TIS-620", "\xC3\xD1\xA1", "รัก"},
    {"KOI8-U", "\xD0\xCF\n\xD4\xA6\xCB \xC4\xC1\n\xCE\xC9\xC8", "по\nтік да\nних"},
    // A word's syllables an event each, its letters' case at odds in the
    // wrong reading ("ЗдКем", "ΓγΛι").
    {"windows-1256", "\xC7\xE4\xCA\xE5\n\xEC", "انته\nى"},
    {"windows-874", "\xC3\xE3\n\xCB\xE9\r", "รใ\nห้\r"},
    {"windows-1252", "prov\n\xEA\r", "prov\nê\r"},
    // An English song whose one letter beyond ASCII, in a name, makes a
    // kanji with the letter after it in Shift_JIS.
    {"windows-1252",
     "@LENGL\n@TTracy Chapman - Baby Can I Hold You Tonight\n@Tkar by B\xE1rbara Morais (Turma do Cante!)\n"
     "\\So\nrry\n/Is\n all\n that\n you\n can't\n say\n/Years\n gone\n by\n and\n still\n/Words\n don't\n come\n"
     " ea\nsi\nly\n/Like\n so\nrry,\n so\nrry\n/Like\n so\nrry,\n like\n so\nrry\n/For\ngive\n me\n",
     "@LENGL\n@TTracy Chapman - Baby Can I Hold You Tonight\n@Tkar by Bárbara Morais (Turma do Cante!)\n"
     "\\So\nrry\n/Is\n all\n that\n you\n can't\n say\n/Years\n gone\n by\n and\n still\n/Words\n don't\n come\n"
     " ea\nsi\nly\n/Like\n so\nrry,\n so\nrry\n/Like\n so\nrry,\n like\n so\nrry\n/For\ngive\n me\n"},
    {"EUC-JP", "\xB2\xC4\xC7\xBD\xC0\xAD\xA4\xAC\xA4\xA2\xA4\xEA\xA4\xDE\xA4\xB9\xA1\xA3\xC7\xBD\xCE\xCF", "可能性があります。能力"},
};

TEST(Decoding, EachEncodingGivesTheWords) {
  for (const Sample& s : kSamples) EXPECT_EQ(Decoded(Named(s.encoding), s.bytes), s.words) << s.encoding;
}

TEST(Decoding, MultiByteCharactersWithTheTrailByteOfABackslash) {
  const struct {
    std::string_view encoding, bytes, words;
  } kCases[] = {
      {"Shift_JIS", "\x94\\", "能"},  {"Big5", "\xB3\\", "許"},  {"GBK", "\x81\\", "乗"},
      {"CP949", "\x81" "A", "갂"},
      // What Windows writes: 5C and 7E are ASCII's, 81 60 the full-width tilde.
      {"Shift_JIS", "\\~\x81" "`", "\\~\xEF\xBD\x9E"},
      {"EUC-JP", "\x8E\xB1", "ｱ"},
      {"gb18030", "\x95\x32\x82\x36", "\xF0\xA0\x80\x80"},  // U+20000, past the BMP
      {"gb18030", "\x81\x30\x81\x30", "\xC2\x80"},
      // Windows-1258's tone marks after their letters, composed: "Việt Nam".
      {"windows-1258", "Vi\xEA\xF2t Nam", "Vi\xE1\xBB\x87t Nam"},
      {"windows-1258", "\xF2", "\xCC\xA3"},  // a mark alone stays a mark
  };
  for (const auto& c : kCases) EXPECT_EQ(Decoded(Named(c.encoding), c.bytes), c.words) << c.encoding;
}

TEST(Decoding, UndecodableBytesAreOneReplacementEachAndAnAsciiMarkAfterABrokenLeadStays) {
  const struct {
    Encoding encoding;
    std::string_view bytes, words;
  } kCases[] = {
      {Encoding::kShiftJis, "\x81/", "\xEF\xBF\xBD/"},
      {Encoding::kShiftJis, "\xFD", "\xEF\xBF\xBD"},
      {Encoding::kBig5, "\xA1", "\xEF\xBF\xBD"},  // cut off at the end
      {Encoding::kUtf8, "a\xE2\x82", "a\xEF\xBF\xBD"},
      {Encoding::kUtf8, "\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {Encoding::kUtf8, "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate
      {Encoding::kWindows1252, "\x81", "\xEF\xBF\xBD"},
      {Encoding::kTis620, "\xDB", "\xEF\xBF\xBD"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(Decoded(c.encoding, c.bytes), c.words) << InfoOf(c.encoding).name;
    EXPECT_GT(CountUndecodable(c.encoding, c.bytes), 0u) << InfoOf(c.encoding).name;
  }
}

TEST(Decoding, Utf16FollowsItsByteOrderMark) {
  const struct {
    Encoding encoding;
    std::string_view bytes, words;
  } kCases[] = {
      {Encoding::kUtf16Le, std::string_view("\xFF\xFE" "a\0\x16\x04", 6), "aЖ"},
      {Encoding::kUtf16Le, std::string_view("\xFE\xFF\0" "a\x04\x16", 6), "aЖ"},
      {Encoding::kUtf16Be, std::string_view("\0" "a", 2), "a"},
      {Encoding::kUtf16Le, std::string_view("\x3D\xD8\x00\xDE", 4), "\xF0\x9F\x98\x80"},  // a pair of surrogates
      {Encoding::kUtf16Le, std::string_view("a\0b", 3), "a\xEF\xBF\xBD"},
      {Encoding::kUtf16Le, std::string_view("\x00\xDC", 2), "\xEF\xBF\xBD"},  // a lone trail surrogate
  };
  for (const auto& c : kCases) EXPECT_EQ(Decoded(c.encoding, c.bytes), c.words);
}

// The statistics count a sample's bytes once for all single-byte readings:
// that holds only while each byte beyond ASCII is one character beyond
// ASCII, the same as the decoder gives.
TEST(Decoding, EveryByteBeyondAsciiOfASingleByteEncodingIsOneCharacterBeyondIt) {
  std::size_t oneByte = 0;
  for (const EncodingInfo& info : AllEncodings()) {
    const auto characters = ByteCharacters(info.encoding);
    if (!characters) continue;
    ++oneByte;
    for (unsigned b = 0x80; b < 0x100; ++b) {
      const char byte = static_cast<char>(b);
      const std::u32string read = CodePointsOf(info.encoding, std::string_view(&byte, 1));
      ASSERT_EQ(read.size(), 1u) << info.name << " " << b;
      EXPECT_EQ((*characters)[b - 0x80], read[0]) << info.name << " " << b;
      EXPECT_GE(read[0], 0x80u) << info.name << " " << b;
    }
  }
  EXPECT_EQ(ByteCharacters(Encoding::kShiftJis), std::nullopt);
  EXPECT_EQ(oneByte, 23u);
}

TEST(CleanWords, ControlsAndFormatCharactersAreLeftOutAndTheJoinersKept) {
  const struct {
    std::string_view in, out;
  } kCases[] = {
      {"a\tb", "a b"},
      {"a\x01\x7F\xC2\x85" "b", "ab"},                       // C0, DEL, C1
      {"a\xE2\x80\xAE" "b\xE2\x80\xAC", "ab"},               // U+202E, U+202C
      {"a\xE2\x81\xA6" "b\xE2\x81\xA9", "ab"},               // isolates
      {"a\xE2\x80\x8B" "b\xEF\xBB\xBF" "c", "abc"},          // zero-width space, U+FEFF
      {"a\xE2\x80\xA8" "b\xE2\x80\xA9" "c", "abc"},          // line and paragraph separators
      {"a\xF3\xA0\x81\x81" "b", "ab"},                       // a tag character
      {"a\xE2\x80\x8E\xE2\x80\x8F" "b", "ab"},               // LRM, RLM
      {"\xE0\xA4\x95\xE2\x80\x8D\xE0\xA4\xB7", "\xE0\xA4\x95\xE2\x80\x8D\xE0\xA4\xB7"},  // ZWJ kept
      {"\xDB\x8C\xE2\x80\x8C", "\xDB\x8C\xE2\x80\x8C"},    // ZWNJ kept
      {"a\xFF" "b", "a\xEF\xBF\xBD" "b"},
      {"Калинка", "Калинка"},
  };
  for (const auto& c : kCases) {
    std::string out;
    AppendCleanUtf8(c.in, out);
    EXPECT_EQ(out, c.out) << c.in;
  }
}

TEST(Detection, EachSentenceIsReadInItsEncoding) {
  for (const Sample& s : kSamples) {
    const Detection d = Detect(s.bytes);
    EXPECT_TRUE(d.detected) << s.encoding;
    std::string words;
    DecodeAppend(d.encoding, s.bytes, words);
    EXPECT_EQ(words, s.words) << s.encoding << " read as " << InfoOf(d.encoding).name;
  }
}

TEST(Detection, NothingToDetectInAsciiUtf8OrAByteOrderMark) {
  const struct {
    std::string_view bytes;
    Encoding encoding;
  } kCases[] = {
      {"plain words", Encoding::kUtf8},
      {"Калинка", Encoding::kUtf8},
      {"\xFF\xFE" "a", Encoding::kUtf16Le},
      {"\xFE\xFF", Encoding::kUtf16Be},
  };
  for (const auto& c : kCases) {
    const Detection d = Detect(c.bytes);
    EXPECT_EQ(d.encoding, c.encoding) << c.bytes;
    EXPECT_FALSE(d.detected) << c.bytes;
  }
}

}  // namespace
}  // namespace verslab::encodings
