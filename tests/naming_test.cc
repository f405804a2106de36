/*
 * Pins the naming rules with tables: a parameter passes when its last three characters spell "kar"
 * in whatever case, and its output name is the same text with those three replaced by "txt". No
 * dot is asked for, so "songkar" passes and gives "songtxt". A separate test covers how the
 * parameter is picked from the arguments.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rules/naming.h"

namespace verslab {
namespace {

struct NameCase {
  std::string parameter;
  bool passes;
  std::string outputName;  // when it passes
};

TEST(Naming, ExtensionTestAndOutputName) {
  // 300 + 1 + 300 + 4 = 605 characters, with "kar" only at the very end.
  const std::string longPath = std::string(300, 'd') + "/" + std::string(300, 'n') + ".kar";
  const std::vector<NameCase> cases = {
      {"song.kar", true, "song.txt"},
      {"SONG.KAR", true, "SONG.txt"},
      {"Song.Kar", true, "Song.txt"},
      {"songkar", true, "songtxt"},
      {"dir/sub dir/HIT.KAR", true, "dir/sub dir/HIT.txt"},
      {"kar", true, "txt"},
      {"ka", false, ""},
      {"k", false, ""},
      {"song.k\xC3\xA1r", false, ""},
      {"\"song.kar\"", false, ""},
      {"song.kar ", false, ""},
      {"/?", false, ""},
      {"-h", false, ""},
      {"song.kaR", true, "song.txt"},
      {"song.txt", false, ""},
      // No cut at 255 characters: the real last three count.
      {longPath, true, longPath.substr(0, longPath.size() - 3) + "txt"},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.parameter);
    EXPECT_EQ(PassesExtensionTest(c.parameter), c.passes);
    // A rejected parameter has no output name, so OutputName is called for passing rows only.
    if (c.passes) {
      EXPECT_EQ(OutputName(c.parameter), c.outputName);
    }
  }
}

TEST(Naming, FirstParameterSkipsArgumentsOfSeparatorsOnly) {
  using Args = std::vector<std::string>;
  const auto first = [](const Args& args) { return FirstParameter(args); };
  EXPECT_FALSE(first({}));
  EXPECT_FALSE(first({"", " ", "\t\r\n\x01"}));
  EXPECT_EQ(first({" ", "My Song.kar", "extra"}), "My Song.kar");
  EXPECT_EQ(first({" a.kar "}), " a.kar ") << "kept whole";
  EXPECT_EQ(first({"\xE9.kar"}), "\xE9.kar") << "bytes above 127 are characters";
}

}  // namespace
}  // namespace verslab
