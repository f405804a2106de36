/*
 * Pins how an output name is made from an input name: LrcName gives the .lrc name and MadeName
 * does the same with an extension passed in. Both work on the string alone, with the separators as
 * an argument, so one run covers either path style.
 */
#include "lrc/naming.h"

#include <gtest/gtest.h>

#include <string>

namespace verslab::lrc {
namespace {

// Only a dot in the last component starts an extension. In "a\b.c\song" the backslash is an
// ordinary character when "/" is the sole separator, so ".c\song" is replaced; with "\/" the
// component is "song" and .lrc is added.
TEST(LrcNaming, TheExtensionOfTheLastComponentBecomesLrc) {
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

TEST(LrcNaming, EachFormatItsExtension) {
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
}  // namespace verslab::lrc
