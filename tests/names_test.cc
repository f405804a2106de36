// How names show on a screen and what the .lrc of a file is called: the
// rules both programs and the page share.
#include <gtest/gtest.h>

#include <string>

#include "names/display_name.h"
#include "names/lrc_name.h"

namespace verslab::names {
namespace {

TEST(DisplayName, ControlsAndBidiControlsShowAsText) {
  const struct {
    std::string name;
    bool utf8;
    std::string shown;
  } cases[] = {
      {"song.kar", true, "song.kar"},
      {"a\x01" "b\x1b[2J\x7f.kar", true, "a^Ab^[[2J^?.kar"},
      {std::string("nul\0.kar", 8), false, "nul^@.kar"},
      // C1: the bytes in a single-byte locale, the characters in UTF-8.
      {"c1\x9b.kar", false, "c1<9B>.kar"},
      {"c1\xc2\x9b.kar", true, "c1<9B>.kar"},
      {"c1\xc2\x9b.kar", false, "c1\xc2<9B>.kar"},
      {"\xc2\xa0no-break.kar", true, "\xc2\xa0no-break.kar"},
      // U+202E and the rest of the embeddings, overrides and isolates.
      {"evil\xe2\x80\xaerak.mid", true, "evil<202E>rak.mid"},
      {"\xe2\x80\xaa\xe2\x80\xab\xe2\x80\xac\xe2\x80\xad", true, "<202A><202B><202C><202D>"},
      {"\xe2\x81\xa6\xe2\x81\xa7\xe2\x81\xa8\xe2\x81\xa9", true, "<2066><2067><2068><2069>"},
      // Their neighbours are kept: the marks, the joiners, a dash.
      {"\xe2\x80\x8f\xe2\x80\x8d\xe2\x80\xa9\xe2\x81\xa5\xe2\x81\xaa\xe2\x80\x94", true,
       "\xe2\x80\x8f\xe2\x80\x8d\xe2\x80\xa9\xe2\x81\xa5\xe2\x81\xaa\xe2\x80\x94"},
      // Not UTF-8: the same bytes are other characters.
      {"evil\xe2\x80\xaerak.mid", false, "evil\xe2<80>\xaerak.mid"},
      // Cut short at the end, no sequence.
      {"end\xe2\x80", true, "end\xe2\x80"},
      {"end\xc2", true, "end\xc2"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DisplayName(c.name, c.utf8), c.shown) << c.shown;
    EXPECT_EQ(NeedsDisplayForm(c.name, c.utf8), c.shown != c.name) << c.shown;
  }
}

TEST(LrcName, TheExtensionOfTheLastComponentBecomesLrc) {
  const struct {
    std::string file, separators, lrc;
  } cases[] = {
      {"song.kar", "/", "song.lrc"},
      {"song.MID", "/", "song.lrc"},
      {"song.midi", "/", "song.lrc"},
      {"song", "/", "song.lrc"},
      {"my.song.kar", "/", "my.song.lrc"},
      {"song.", "/", "song.lrc"},
      {".kar", "/", ".lrc"},
      {"dir.d/song", "/", "dir.d/song.lrc"},
      {"dir.d/song.kar", "/", "dir.d/song.lrc"},
      {"/abs/x.y/z", "/", "/abs/x.y/z.lrc"},
      {"song.lrc", "/", "song.lrc"},
      {"a\\b.c\\song", "/", "a\\b.lrc"},
      {"a\\b.c\\song", "\\/", "a\\b.c\\song.lrc"},
      {"C:\\Music\\hit.kar", "\\/", "C:\\Music\\hit.lrc"},
      {"\xC3\xA9t\xC3\xA9.kar", "/", "\xC3\xA9t\xC3\xA9.lrc"},
  };
  for (const auto& c : cases) EXPECT_EQ(LrcName(c.file, c.separators), c.lrc) << c.file;
}

TEST(MadeName, EachFormatItsExtension) {
  const struct {
    std::string file, extension, made;
  } cases[] = {
      {"song.kar", ".srt", "song.srt"},
      {"my.song.mid", ".vtt", "my.song.vtt"},
      {"dir.d/song", ".ass", "dir.d/song.ass"},
      {"song.json", ".json", "song.json"},
  };
  for (const auto& c : cases) EXPECT_EQ(MadeName(c.file, "/", c.extension), c.made) << c.file;
}

}  // namespace
}  // namespace verslab::names
