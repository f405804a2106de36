// Every format of small lyrics made by hand, compared with its whole text;
// the characters each format would read as its own syntax; the names and
// extensions; the text handed out in pieces.
#include "formats/format.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include "hand_lyric.h"

namespace verslab::formats {
namespace {

using testing::Clear;
using testing::Line;
using testing::Lyric;
using testing::S;

const std::string kAssHead =
    "[Script Info]\n; Karaoke subtitles written by verslab-lrc\n";
const std::string kAssRest =
    "ScriptType: v4.00+\nWrapStyle: 0\nScaledBorderAndShadow: yes\nPlayResX: 1280\nPlayResY: 720\n\n"
    "[V4+ Styles]\n"
    "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, "
    "Bold, Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, "
    "Alignment, MarginL, MarginR, MarginV, Encoding\n"
    "Style: Upper,Arial,56,&H0000B4FF,&H00FFFFFF,&H00000000,&H80000000,-1,0,0,0,100,100,0,0,1,3,2,2,60,60,150,-1\n"
    "Style: Lower,Arial,56,&H0000B4FF,&H00FFFFFF,&H00000000,&H80000000,-1,0,0,0,100,100,0,0,1,3,2,8,60,60,580,-1\n"
    "\n"
    "[Events]\n"
    "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n";

// Two lines with a break between them, a blank before a syllable.
timed::TimedLyric TwoVerses() {
  return Lyric({Line({S(1234, "Hel"), S(1260, "lo"), S(1290, " world")}), Clear(1400), Line({S(6000, "Bye")}),
                Clear(6150)},
               "Song", "Singer", 6500);
}

// Three lines back to back: the rows take turns, and a line waits for the
// one before it on its row.
timed::TimedLyric ThreeLines() {
  return Lyric({Line({S(100, "One")}), Line({S(300, "Two")}), Line({S(500, "Three")}), Clear(700)});
}

// Syllables that end before the next begins (a rest), and a line that ends
// with its last syllable, before the clearing stamp.
timed::TimedLyric Rests() {
  return Lyric({Line({S(100, 150, "Hel"), S(200, 260, "lo"), S(300, 320, " you")}), Clear(400)});
}

// Past 99 hours, as the tempo of a damaged file can put a line.
timed::TimedLyric HundredHours() {
  return Lyric({Line({S(35999990, "be"), S(36000000, "late")}), Clear(36000100)});
}

struct RenderCase {
  const char* name;
  timed::TimedLyric (*lyric)();
  Format format;
  RenderOptions options;
  std::string text;
};

void PrintTo(const RenderCase& c, std::ostream* os) { *os << c.name; }

class Rendering : public ::testing::TestWithParam<RenderCase> {};

TEST_P(Rendering, GivesTheWholeText) {
  const RenderCase& c = GetParam();
  EXPECT_EQ(Render(c.format, c.lyric(), c.options), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Rendering,
    ::testing::Values(
        RenderCase{"LrcPlain", TwoVerses, Format::kLrc, {},
                   "[ti:Song]\n[ar:Singer]\n[length:01:05.00]\n[00:12.34]Hello world\n[00:14.00]\n"
                   "[01:00.00]Bye\n[01:01.50]\n"},
        RenderCase{"LrcWords", TwoVerses, Format::kLrc, {.words = true},
                   "[ti:Song]\n[ar:Singer]\n[length:01:05.00]\n"
                   "[00:12.34]<00:12.34>Hel<00:12.60>lo <00:12.90>world<00:14.00>\n[00:14.00]\n"
                   "[01:00.00]<01:00.00>Bye<01:01.50>\n[01:01.50]\n"},
        RenderCase{"Srt", TwoVerses, Format::kSrt, {},
                   "1\n00:00:12,340 --> 00:00:14,000\nHello world\n\n"
                   "2\n00:01:00,000 --> 00:01:01,500\nBye\n\n"},
        RenderCase{"Vtt", TwoVerses, Format::kVtt, {},
                   "WEBVTT\n\n00:00:12.340 --> 00:00:14.000\nHel<00:00:12.600>lo <00:00:12.900>world\n\n"
                   "00:01:00.000 --> 00:01:01.500\nBye\n"},
        RenderCase{"Ass", TwoVerses, Format::kAss, {},
                   kAssHead + "Title: Song\n" + kAssRest +
                       "Dialogue: 0,0:00:07.34,0:00:14.00,Upper,,0,0,0,,{\\k500}{\\kf26}Hel{\\kf30}lo {\\kf110}world\n"
                       "Dialogue: 0,0:00:55.00,0:01:01.50,Upper,,0,0,0,,{\\k500}{\\kf150}Bye\n"},
        RenderCase{"AssRowsTakeTurns", ThreeLines, Format::kAss, {},
                   kAssHead + kAssRest +
                       "Dialogue: 0,0:00:00.00,0:00:03.00,Upper,,0,0,0,,{\\k100}{\\kf200}One\n"
                       "Dialogue: 0,0:00:00.00,0:00:05.00,Lower,,0,0,0,,{\\k300}{\\kf200}Two\n"
                       "Dialogue: 0,0:00:03.00,0:00:07.00,Upper,,0,0,0,,{\\k200}{\\kf200}Three\n"},
        RenderCase{"Json", TwoVerses, Format::kJson, {},
                   "{\"title\":\"Song\",\"artist\":\"Singer\",\"length\":65000,\"lines\":[\n"
                   "{\"start\":12340,\"end\":14000,\"text\":\"Hello world\",\"syllables\":["
                   "{\"start\":12340,\"end\":12600,\"text\":\"Hel\"},{\"start\":12600,\"end\":12900,\"text\":\"lo\"},"
                   "{\"start\":12900,\"end\":14000,\"text\":\" world\"}]},\n"
                   "{\"start\":60000,\"end\":61500,\"text\":\"Bye\",\"syllables\":["
                   "{\"start\":60000,\"end\":61500,\"text\":\"Bye\"}]}\n]}\n"},
        RenderCase{"JsonWithoutTags", ThreeLines, Format::kJson, {},
                   "{\"title\":null,\"artist\":null,\"length\":7000,\"lines\":[\n"
                   "{\"start\":1000,\"end\":3000,\"text\":\"One\",\"syllables\":[{\"start\":1000,\"end\":3000,\"text\":\"One\"}]},\n"
                   "{\"start\":3000,\"end\":5000,\"text\":\"Two\",\"syllables\":[{\"start\":3000,\"end\":5000,\"text\":\"Two\"}]},\n"
                   "{\"start\":5000,\"end\":7000,\"text\":\"Three\",\"syllables\":[{\"start\":5000,\"end\":7000,\"text\":\"Three\"}]}\n"
                   "]}\n"},
        RenderCase{"LrcRests", Rests, Format::kLrc, {.words = true},
                   "[length:00:04.00]\n[00:01.00]<00:01.00>Hel<00:02.00>lo <00:03.00>you<00:03.20>\n[00:04.00]\n"},
        RenderCase{"SrtRests", Rests, Format::kSrt, {}, "1\n00:00:01,000 --> 00:00:03,200\nHello you\n\n"},
        RenderCase{"AssRests", Rests, Format::kAss, {},
                   kAssHead + kAssRest +
                       "Dialogue: 0,0:00:00.00,0:00:03.20,Upper,,0,0,0,,"
                       "{\\k100}{\\kf50}Hel{\\k50}{\\kf60}lo{\\k40} {\\kf20}you\n"},
        RenderCase{"JsonRests", Rests, Format::kJson, {},
                   "{\"title\":null,\"artist\":null,\"length\":4000,\"lines\":[\n"
                   "{\"start\":1000,\"end\":3200,\"text\":\"Hello you\",\"syllables\":["
                   "{\"start\":1000,\"end\":1500,\"text\":\"Hel\"},{\"start\":2000,\"end\":2600,\"text\":\"lo\"},"
                   "{\"start\":3000,\"end\":3200,\"text\":\" you\"}]}\n]}\n"},
        RenderCase{"SrtPastNinetyNineHours", HundredHours, Format::kSrt, {},
                   "1\n99:59:59,900 --> 100:00:01,000\nbelate\n\n"},
        RenderCase{"VttPastNinetyNineHours", HundredHours, Format::kVtt, {},
                   "WEBVTT\n\n99:59:59.900 --> 100:00:01.000\nbe<100:00:00.000>late\n"},
        RenderCase{"AssPastNinetyNineHours", HundredHours, Format::kAss, {},
                   kAssHead + kAssRest + "Dialogue: 0,99:59:54.90,100:00:01.00,Upper,,0,0,0,,{\\k500}{\\kf10}be{\\kf100}late\n"},
        // Earlier: what falls before 0 is 0, and the syllables keep their order.
        RenderCase{"LrcEarlier", TwoVerses, Format::kLrc, {.words = true, .offsetMilliseconds = -12500},
                   "[ti:Song]\n[ar:Singer]\n[length:00:52.50]\n"
                   "[00:00.00]<00:00.00>Hel<00:00.10>lo <00:00.40>world<00:01.50>\n[00:01.50]\n"
                   "[00:47.50]<00:47.50>Bye<00:49.00>\n[00:49.00]\n"},
        RenderCase{"SrtEarlier", TwoVerses, Format::kSrt, {.offsetMilliseconds = -12500},
                   "1\n00:00:00,000 --> 00:00:01,500\nHello world\n\n"
                   "2\n00:00:47,500 --> 00:00:49,000\nBye\n\n"},
        RenderCase{"VttEarlier", TwoVerses, Format::kVtt, {.offsetMilliseconds = -12500},
                   "WEBVTT\n\n00:00:00.000 --> 00:00:01.500\nHel<00:00:00.100>lo <00:00:00.400>world\n\n"
                   "00:00:47.500 --> 00:00:49.000\nBye\n"},
        // Later by milliseconds: exact where the format counts them, rounded
        // half up to hundredths where it counts those.
        RenderCase{"LrcLater", ThreeLines, Format::kLrc, {.offsetMilliseconds = 1005},
                   "[length:00:08.01]\n[00:02.01]One\n[00:04.01]Two\n[00:06.01]Three\n[00:08.01]\n"},
        RenderCase{"JsonLater", ThreeLines, Format::kJson, {.offsetMilliseconds = 1005},
                   "{\"title\":null,\"artist\":null,\"length\":8005,\"lines\":[\n"
                   "{\"start\":2005,\"end\":4005,\"text\":\"One\",\"syllables\":[{\"start\":2005,\"end\":4005,\"text\":\"One\"}]},\n"
                   "{\"start\":4005,\"end\":6005,\"text\":\"Two\",\"syllables\":[{\"start\":4005,\"end\":6005,\"text\":\"Two\"}]},\n"
                   "{\"start\":6005,\"end\":8005,\"text\":\"Three\",\"syllables\":[{\"start\":6005,\"end\":8005,\"text\":\"Three\"}]}\n"
                   "]}\n"},
        RenderCase{"AssLater", ThreeLines, Format::kAss, {.offsetMilliseconds = 1005},
                   kAssHead + kAssRest +
                       "Dialogue: 0,0:00:00.00,0:00:04.01,Upper,,0,0,0,,{\\k201}{\\kf200}One\n"
                       "Dialogue: 0,0:00:00.00,0:00:06.01,Lower,,0,0,0,,{\\k401}{\\kf200}Two\n"
                       "Dialogue: 0,0:00:04.01,0:00:08.01,Upper,,0,0,0,,{\\k200}{\\kf200}Three\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// A lyric of one line of `words` from 1 s to 2 s, as each format writes it.
std::string OneLine(Format format, const std::string& words, const std::string& json) {
  switch (format) {
    case Format::kLrc: return "[length:00:02.00]\n[00:01.00]" + words + "\n[00:02.00]\n";
    case Format::kSrt: return "1\n00:00:01,000 --> 00:00:02,000\n" + words + "\n\n";
    case Format::kVtt: return "WEBVTT\n\n00:00:01.000 --> 00:00:02.000\n" + words + "\n";
    case Format::kAss:
      return kAssHead + kAssRest + "Dialogue: 0,0:00:00.00,0:00:02.00,Upper,,0,0,0,,{\\k100}{\\kf100}" + words + "\n";
    case Format::kJson:
      return "{\"title\":null,\"artist\":null,\"length\":2000,\"lines\":[\n{\"start\":1000,\"end\":2000,\"text\":\"" +
             json + "\",\"syllables\":[{\"start\":1000,\"end\":2000,\"text\":\"" + json + "\"}]}\n]}\n";
  }
  return {};
}

struct EscapeCase {
  const char* name;
  std::string words;
  std::string lrc, srt, vtt, ass, json;
};

void PrintTo(const EscapeCase& c, std::ostream* os) { *os << c.name; }

// `a`, `b` and `c` each right after a run of letters beyond ASCII, of 9,
// 10 and 17 bytes: a mark where a run of eight would start, and inside one.
std::string AmongRuns(const std::string& a, const std::string& b, const std::string& c) {
  const auto run = [](int letters, const char* letter) {
    std::string s;
    while (letters-- > 0) s += letter;
    return s;
  };
  return run(3, "\u0E01") + a + run(5, "\u0416") + b + run(5, "\u0E01") + "\u0416" + c;
}

class Escaping : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(Escaping, NoWordReadsAsTheFormatsOwn) {
  const EscapeCase& c = GetParam();
  const timed::TimedLyric lyric = Lyric({Line({S(100, c.words)}), Clear(200)});
  EXPECT_EQ(Render(Format::kLrc, lyric, {}), OneLine(Format::kLrc, c.lrc, ""));
  EXPECT_EQ(Render(Format::kSrt, lyric, {}), OneLine(Format::kSrt, c.srt, ""));
  EXPECT_EQ(Render(Format::kVtt, lyric, {}), OneLine(Format::kVtt, c.vtt, ""));
  EXPECT_EQ(Render(Format::kAss, lyric, {}), OneLine(Format::kAss, c.ass, ""));
  EXPECT_EQ(Render(Format::kJson, lyric, {}), OneLine(Format::kJson, "", c.json));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Escaping,
    ::testing::Values(
        EscapeCase{"AStamp", "[00:00.00]fake", "\u204500:00.00\u2046fake", "[00:00.00]fake", "[00:00.00]fake",
                   "[00:00.00]fake", "[00:00.00]fake"},
        EscapeCase{"AWordStamp", "<01:00.00>x", "\u203901:00.00\u203Ax", "\u203901:00.00\u203Ax", "&lt;01:00.00&gt;x",
                   "<01:00.00>x", "<01:00.00>x"},
        EscapeCase{"ATag", "[ar:x]", "\u2045ar:x\u2046", "[ar:x]", "[ar:x]", "[ar:x]", "[ar:x]"},
        EscapeCase{"MarkupAndArrow", "R&B <i>3</i> -->", "R&B \u2039i\u203A3\u2039/i\u203A --\u203A",
                   "R&B \u2039i\u203A3\u2039/i\u203A --\u203A", "R&amp;B &lt;i&gt;3&lt;/i&gt; --&gt;",
                   "R&B <i>3</i> -->", "R&B <i>3</i> -->"},
        EscapeCase{"OverrideBlock", "a{\\b1}b", "a\u2774\u2216b1\u2775b", "a\u2774\u2216b1\u2775b", "a\u2774\u2216b1\u2775b", "a\u2774\u2216b1\u2775b",
                   "a{\\\\b1}b"},
        EscapeCase{"BreaksAndHardSpace", "\\N\\n\\h\\", "\u2216N\u2216n\u2216h\u2216", "\u2216N\u2216n\u2216h\u2216", "\u2216N\u2216n\u2216h\u2216",
                   "\u2216N\u2216n\u2216h\u2216", "\\\\N\\\\n\\\\h\\\\"},
        EscapeCase{"Quotes", "\"q\" 'r'", "\"q\" 'r'", "\"q\" 'r'", "\"q\" 'r'", "\"q\" 'r'", "\\\"q\\\" 'r'"},
        EscapeCase{"MarksAfterLongRunsBeyondAscii", AmongRuns("<", "]", "{"), AmongRuns("\u2039", "\u2046", "\u2774"),
                   AmongRuns("\u2039", "]", "\u2774"), AmongRuns("&lt;", "]", "\u2774"), AmongRuns("<", "]", "\u2774"),
                   AmongRuns("<", "]", "{")},
        EscapeCase{"RightToLeft", "\u05E9\u05DC\u05D5\u05DD \u0633\u0644\u0627\u0645",
                   "\u05E9\u05DC\u05D5\u05DD \u0633\u0644\u0627\u0645", "\u05E9\u05DC\u05D5\u05DD \u0633\u0644\u0627\u0645",
                   "\u05E9\u05DC\u05D5\u05DD \u0633\u0644\u0627\u0645", "\u05E9\u05DC\u05D5\u05DD \u0633\u0644\u0627\u0645",
                   "\u05E9\u05DC\u05D5\u05DD \u0633\u0644\u0627\u0645"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Escaping, TagsToo) {
  const timed::TimedLyric lyric = Lyric({Line({S(100, "a")}), Clear(200)}, "[00:00.00]T", "A\"]");
  const std::string lrc = Render(Format::kLrc, lyric, {});
  EXPECT_EQ(lrc.substr(0, lrc.find("[length")), "[ti:\u204500:00.00\u2046T]\n[ar:A\"\u2046]\n");
  const std::string json = Render(Format::kJson, lyric, {});
  EXPECT_EQ(json.substr(0, json.find("\"length\"")), "{\"title\":\"[00:00.00]T\",\"artist\":\"A\\\"]\",");
}

// `text` without every piece of one of the `shapes`, where `9` is a digit,
// `#` one digit or more, `^` a line's start and anything else itself.
std::string Without(std::string_view text, std::initializer_list<std::string_view> shapes) {
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  const auto match = [&](std::size_t at, std::string_view shape) -> std::size_t {
    std::size_t i = at;
    for (const char want : shape) {
      if (want == '^') {
        if (i != 0 && text[i - 1] != '\n') return 0;
      } else if (want == '9' || want == '#') {
        if (i >= text.size() || !digit(text[i])) return 0;
        ++i;
        while (want == '#' && i < text.size() && digit(text[i])) ++i;
      } else {
        if (i >= text.size() || text[i] != want) return 0;
        ++i;
      }
    }
    return i - at;
  };
  std::string kept;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t skip = 0;
    for (const std::string_view shape : shapes) {
      if ((skip = match(at, shape)) > 0) break;
    }
    if (skip == 0) kept += text[at++];
    at += skip;
  }
  return kept;
}

// Every printable ASCII character in words and tags: what is left of the
// syntax in each format is the renderer's own.
TEST(Escaping, EveryPrintableCharacter) {
  std::string all;
  for (char c = ' '; c <= '~'; ++c) all += c;
  const std::string words = "a" + all + "z";
  const timed::TimedLyric lyric =
      Lyric({Line({S(100, words), S(150, words)}), Clear(200)}, "t" + all, "a" + all);
  const auto holdsNone = [](const std::string& text, std::string_view characters) {
    return text.find_first_of(characters) == std::string::npos;
  };
  // LRC: the stamps, the tags' brackets and the word stamps are all; no
  // ASS block or escape either, which ffmpeg's reader would take as such.
  const std::string lrc = Without(Render(Format::kLrc, lyric, {.words = true}),
                                  {"^[ti:", "^[ar:", "^[length:", "]\n", "^[99:99.99]", "<99:99.99>"});
  EXPECT_TRUE(holdsNone(lrc, "[]<>{}\\")) << lrc;
  // SRT: the timing lines are all.
  const std::string srt = Without(Render(Format::kSrt, lyric, {}), {" --> "});
  EXPECT_TRUE(holdsNone(srt, "<>{}\\")) << srt;
  // WebVTT: the cue timestamps and the character references are all, and
  // nothing libass would read.
  const std::string vtt = Without(Render(Format::kVtt, lyric, {}), {"<99:99:99.999>", "&amp;", "&lt;", "&gt;", " --> "});
  EXPECT_TRUE(holdsNone(vtt, "<>&{}\\")) << vtt;
  // ASS: the karaoke blocks are all, each with one tag.
  const std::string ass = Render(Format::kAss, lyric, {});
  const std::string events = Without(std::string_view(ass).substr(ass.find("Dialogue:")), {"{\\k#}", "{\\kf#}"});
  EXPECT_TRUE(holdsNone(events, "{}\\")) << events;
  // JSON: the strings hold the characters as they are, escaped as JSON.
  std::string escaped;
  for (const char c : words) {
    if (c == '"' || c == '\\') escaped += '\\';
    escaped += c;
  }
  const std::string json = Render(Format::kJson, lyric, {});
  EXPECT_NE(json.find("\"text\":\"" + escaped + "\""), std::string::npos) << json;
}

// A line that is only blanks, or a break, is never a cue of its own.
TEST(Cues, NoneEmpty) {
  const timed::TimedLyric lyric = Lyric({Line({S(100, " "), S(150, " ")}), Clear(200), Line({S(300, "x")}), Clear(400)});
  EXPECT_EQ(Render(Format::kSrt, lyric, {}), "1\n00:00:03,000 --> 00:00:04,000\nx\n\n");
  EXPECT_EQ(Render(Format::kVtt, lyric, {}), "WEBVTT\n\n00:00:03.000 --> 00:00:04.000\nx\n");
}

// A line left with no length (here, shifted to before 0) still shows, for
// half a second.
TEST(Cues, NeverOfNoLength) {
  const timed::TimedLyric lyric = Lyric({Line({S(100, "a")}), Clear(200), Line({S(300, "b")}), Clear(400)});
  EXPECT_EQ(Render(Format::kSrt, lyric, {.offsetMilliseconds = -3000}),
            "1\n00:00:00,000 --> 00:00:00,500\na\n\n2\n00:00:00,000 --> 00:00:01,000\nb\n\n");
  // No cue timestamp at the cue's own start, nor one not after the last.
  EXPECT_EQ(Render(Format::kVtt, Lyric({Line({S(100, "a"), S(100, "b"), S(150, "c")}), Clear(200)}), {}),
            "WEBVTT\n\n00:00:01.000 --> 00:00:02.000\nab<00:00:01.500>c\n");
}

TEST(Names, FormatsAndExtensions) {
  const struct {
    std::string name;
    std::optional<Format> format;
  } names[] = {{"lrc", Format::kLrc}, {"SRT", Format::kSrt}, {"vtt", Format::kVtt}, {"Ass", Format::kAss},
               {"json", Format::kJson}, {"webvtt", std::nullopt}, {"", std::nullopt}, {"lr", std::nullopt},
               {"lrcx", std::nullopt}};
  for (const auto& n : names) EXPECT_EQ(FormatNamed(n.name), n.format) << n.name;
  for (const Format f : kEveryFormat) {
    EXPECT_EQ(FormatNamed(NameOf(f)), f);
    EXPECT_EQ(ExtensionOf(f), "." + std::string(NameOf(f)));
  }
  const struct {
    std::string file;
    std::optional<Format> format;
  } files[] = {{"out.srt", Format::kSrt}, {"dir/Song.VTT", Format::kVtt}, {"a.b.ass", Format::kAss},
               {"x.json", Format::kJson}, {"x.lrc", Format::kLrc}, {"x.txt", std::nullopt},
               {"srt", std::nullopt},     {"x.srt.bak", std::nullopt}, {"-", std::nullopt}};
  for (const auto& f : files) EXPECT_EQ(FormatOfFileName(f.file), f.format) << f.file;
}

// Many lines: the text comes in pieces of whole lines, each up to about
// 64 KiB, the same text as at once; a writer that stops is asked for
// nothing more.
TEST(Pieces, WholeLinesAndAStop) {
  std::vector<testing::HandLine> lines;
  for (std::uint32_t i = 0; i < 20000; ++i) lines.push_back(Line({S(i * 100, "la la la la la la")}));
  lines.push_back(Clear(2000000));
  const timed::TimedLyric lyric = Lyric(lines);
  for (const Format f : kEveryFormat) {
    SCOPED_TRACE(std::string(NameOf(f)));
    std::vector<std::string> pieces;
    Render(f, lyric, {}, [&](std::string_view piece) {
      pieces.emplace_back(piece);
      return true;
    });
    ASSERT_GT(pieces.size(), 2u);
    std::string joined;
    for (const std::string& piece : pieces) {
      EXPECT_LE(piece.size(), 66u * 1024);
      EXPECT_EQ(piece.back(), '\n');
      joined += piece;
    }
    EXPECT_EQ(joined, Render(f, lyric, {}));
    int calls = 0;
    Render(f, lyric, {}, [&](std::string_view) { return ++calls < 2; });
    EXPECT_EQ(calls, 2);
  }
}

}  // namespace
}  // namespace verslab::formats
