// The LRC text: stamps, tags and the enhanced form.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "formats/format.h"
#include "hand_lyric.h"
#include "timed/timed_lyric.h"


namespace verslab::timed {
namespace {

using formats::testing::Clear;
using formats::testing::HandLine;
using formats::testing::Line;
using formats::testing::Lyric;

// The same data as a clearing stamp, a line without syllables; the name only tells the reader of a
// table what the stamp is there for.
HandLine Paragraph(std::uint32_t centiseconds) { return Clear(centiseconds); }

std::string Plain(const TimedLyric& lyric) { return formats::Render(formats::Format::kLrc, lyric, {}); }

std::string Words(const TimedLyric& lyric) { return formats::Render(formats::Format::kLrc, lyric, {.words = true}); }

// "lo" has no end of its own, so it lasts until the next stamp, at 1300, and the enhanced form
// closes it with <00:13.00>. The length of 6500 centiseconds is 01:05.00.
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
  // The empty syllable at 50 stays in the store as the last of its line, though Joined shows
  // nothing of it.
  const TimedLyric lyric = Lyric({Line({{10, "Hel"}, {20, "lo"}}), Paragraph(30), Line({{40, "Bye"}, {50, ""}})});
  std::string seen;
  for (const Syllable s : lyric.lines[0].syllables) {
    seen += std::string(s.text) + "@" + std::to_string(s.centiseconds) + " ";
  }
  EXPECT_EQ(seen, "Hel@10 lo@20 ");
  EXPECT_EQ(lyric.lines.size(), 3u);
  EXPECT_TRUE(lyric.lines[1].syllables.empty());
  EXPECT_EQ(lyric.lines[1].centiseconds, 30u);
  EXPECT_EQ(lyric.lines.back().syllables.Joined(), "Bye");
  EXPECT_EQ(lyric.lines.back().syllables.back().text, "");
}

TEST(LrcText, MinutesPassNinetyNine) {
  // 4294967295 is the largest 32-bit stamp: 715827 minutes and 52.95 s. The length given is 0, so
  // the tag takes the last stamp.
  const TimedLyric lyric =
      Lyric({Line({{599999, "a"}}), Line({{600000, "b"}}), Line({{4294967295u, "c"}}), Clear(4294967295u)});
  EXPECT_EQ(Plain(lyric), "[length:715827:52.95]\n[99:59.99]a\n[100:00.00]b\n[715827:52.95]c\n[715827:52.95]\n");
}

TEST(LrcText, BlanksStayBeforeTheStampOfTheirWord) {
  // The blank of " two" moves before <00:01.50>, and the syllable of one blank at 200 leaves its
  // blank but no stamp.
  const TimedLyric lyric = Lyric({Line({{100, "one"}, {150, " two"}, {200, " "}, {250, "three "}}), Clear(300)});
  EXPECT_EQ(Words(lyric), "[length:00:03.00]\n[00:01.00]<00:01.00>one <00:01.50>two <00:02.50>three <00:03.00>\n[00:03.00]\n");
}

TEST(LrcText, TagsWithoutWordsAreLeftOut) {
  // A title of one blank counts as no title, like the empty artist.
  EXPECT_EQ(Plain(Lyric({Line({{0, "a"}}), Clear(1)}, " ", "")), "[length:00:00.01]\n[00:00.00]a\n[00:00.01]\n");
  EXPECT_EQ(Plain(Lyric({Line({{0, "a"}}), Clear(1)}, "Song ", "")),
            "[ti:Song]\n[length:00:00.01]\n[00:00.00]a\n[00:00.01]\n");
}

}  // namespace
}  // namespace verslab::timed
