// The usage screen, on a terminal with its colours and without one in plain
// text; nothing of it on standard output, no file touched.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/kar_builder.h"
#include "support/tool_run.h"

namespace verslab::testing {
namespace {

namespace fs = std::filesystem;

// SGR foreground codes: 97 is bright white, 37 white, 91 bright red, and 39 the terminal's own
// default.
const std::string kWhite = "\x1b[97m";
const std::string kGrey = "\x1b[37m";
const std::string kRed = "\x1b[91m";
const std::string kDefault = "\x1b[39m";

const std::string kLine2 = " VERSLAB, \r\n";
const std::string kLine3 = " program to rip lyric (.TXT) from karaoke (.KAR) files.\r\n";
const std::string kLines4To9 =
    "\r\n"
    " Use:      VERSLAB.EXE filename.KAR\r\n"
    "\r\n"
    " Example:  verslab.exe abba.kar\r\n"
    "           verslab.exe queen.kar\r\n"
    "\r\n";
const std::string kWarningLabel = " WARNING: ";
const std::string kWarning = "filename.TXT will automaticly rewrited !!!\r\n";
const std::string kLines11To12 =
    "\r\n"
    " For more details please read documentation VERSLAB.TXT !\r\n";

// No argument, an empty one, and one of blanks, tab and carriage return alone must all bring up
// the usage screen.
const std::vector<std::vector<std::string>> kNoParameter = {{}, {""}, {" "}, {" \t\r"}};

TEST(UsageScreen, OnATerminalEachPieceInItsColourAndTheDefaultRestored) {
  const std::string screen = "\r\n" + kWhite + kLine2 + kLine3 + kGrey + kLines4To9 + kRed +
                             kWarningLabel + kGrey + kWarning + kLines11To12 + kDefault;
  for (const auto& args : kNoParameter) {
    SCOPED_TRACE(args.empty() ? "no argument" : "argument '" + args[0] + "'");
    TempDir dir;
    const TerminalResult r = RunToolOnTerminal(dir.path(), args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.console, screen);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    // The directory is new for each argument, so a file left by this run alone would show here.
    EXPECT_TRUE(fs::is_empty(dir.path()));
  }
}

// AnyHost: every host runs it.
TEST(AnyHostUsageScreen, WithoutATerminalThePlainTextAndNoEscapeByte) {
  const std::string screen = "\r\n" + kLine2 + kLine3 + kLines4To9 + kWarningLabel + kWarning +
                             kLines11To12;
  for (const auto& args : kNoParameter) {
    TempDir dir;
    const ToolResult r = RunTool(dir.path(), args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.console, screen);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(fs::is_empty(dir.path()));
  }
}

TEST(UsageScreen, ARunWithAParameterSetsNoColour) {
  TempDir dir;
  WriteFile(dir / "song.kar", KarFile({TrackBuilder().Text("\\la").Chunk()}));
  const TerminalResult r = RunToolOnTerminal(dir.path(), {"song.kar"});
  EXPECT_EQ(r.status, 0);
  // The console is compared whole, so even a lone restore of the default colour would fail.
  EXPECT_EQ(r.console, "\r\nPlease wait !\r\nsong.txt file was created\r\n");
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
}

}  // namespace
}  // namespace verslab::testing
