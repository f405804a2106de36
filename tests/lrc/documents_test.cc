// The man page and the README quote verslab-lrc's messages as it writes
// them; the texts come from the code itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "lrc/messages.h"
#include "support/documents.h"
#ifdef VERSLAB_LRC_BINARY
#include "support/tool_run.h"
#endif

namespace verslab::lrc {
namespace {

// A document as its reader sees it.
std::string Read(const char* path) {
  // Only a path ending in ".1" passes true as the second argument; README.md and docs/VERSLAB.TXT
  // pass false.
  const std::string_view name(path);
  return testing::ReadDocument(path, name.ends_with(".1"));
}

TEST(LrcDocuments, QuoteTheMessages) {
  using namespace messages;
  const std::string program(kProgram);
  // Each text is joined from the message constants with sample names filled in, so rewording a
  // constant fails here until the man page has the same words. The samples count too: the page
  // must show song.kar, 'cp12511', 12 and 340 exactly so.
  const std::string quoted[] = {
      program + ": song.lrc: " + std::string(kAlreadyExists),
      program + ": song.lrc: " + std::string(kWouldReplaceInput),
      program + ": song.lrc: " + std::string(kWrittenFrom) + "song.kar" + std::string(kWrittenFromEnd),
      program + ": song.lrc: " + std::string(kIsAFolder),
      program + ": song.kar: " + std::string(kNoWords),
      program + ": song.kar: " + std::string(kOutOfMemory),
      program + ": song.kar: " + std::string(kWordsIn) + "windows-1250" + std::string(kDetected),
      program + ": song.kar: " + std::string(kWordsIn) + "KOI8-R" + std::string(kNamed),
      program + ": " + std::string(kUnknownEncoding) + "'cp12511'" + std::string(kClosestEncoding) + "cp1251" +
          std::string(kClosestEncodingEnd),
      program + ": " + std::string(kStandardOutput) + ": ",
      program + ": 12" + std::string(kProgressOf) + "340" + std::string(kProgressFiles),
  };
  const std::string manPage = Read("docs/verslab-lrc.1");
  for (const std::string& text : quoted) EXPECT_NE(manPage.find(text), std::string::npos) << text;
  const std::string readme = Read("README.md");
  EXPECT_NE(readme.find("`" + program + ": 12" + std::string(kProgressOf) + "340" + std::string(kProgressFiles) + "`"),
            std::string::npos);
  EXPECT_NE(readme.find("`" + program + ": NAME: what happened`"), std::string::npos);
}

// Every option the README and the manual give verslab-lrc, its help lists.
TEST(LrcDocuments, CommandLinesInTheReadmeAndTheManualUseOptionsOfTheHelp) {
  const std::string help(messages::kHelp);
  // The command as typed: at a line's start or after a blank, a quote or a
  // bracket, not as part of a path (build-i386/verslab-lrc).
  const std::regex command(R"((?:^|[ `(])verslab-lrc((?: +[^ `|\r\n]+)+))");
  // Takes the name only: "--output=x.lrc" gives "--output". A lone "-" or "--" is no match, since
  // a lowercase letter must follow the hyphens.
  const std::regex option(R"((?:^| )(--?[a-z][a-z-]*))");
  int commands = 0;
  for (const char* path : {"README.md", "docs/VERSLAB.TXT"}) {
    const std::string text = Read(path);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), command); it != std::sregex_iterator(); ++it) {
      // The words need a variable of their own: the inner iterator keeps pointing into this
      // string, so a temporary would be gone before the loop ends.
      const std::string words = (*it)[1].str();
      for (auto o = std::sregex_iterator(words.begin(), words.end(), option); o != std::sregex_iterator(); ++o, ++commands) {
        const std::string name = (*o)[1].str();
        // The blank or comma after the name makes it match whole; otherwise "--word" would pass
        // because the help has "--words".
        const bool listed = help.find(" " + name + " ") != std::string::npos || help.find(" " + name + ",") != std::string::npos;
        EXPECT_TRUE(listed) << path << ": verslab-lrc" << words;
      }
    }
  }
  // The counter goes up per option, not per command. Without this check the test would pass when
  // the patterns match nothing at all.
  EXPECT_GT(commands, 3) << "no option of verslab-lrc in the README and the manual";
}

#ifdef VERSLAB_LRC_BINARY
TEST(LrcDocuments, TheReadmeShowsTheExamplesLrcAsTheCommandWritesIt) {
  const testing::TempDir dir;
  // The tool works on a copy in a temporary folder, because twinkle.lrc is written beside its
  // input.
  std::filesystem::copy_file(std::filesystem::path(VERSLAB_SOURCE_DIR) / "examples/twinkle.kar", dir / "twinkle.kar");
  testing::RunOptions options;
  options.tool = VERSLAB_LRC_BINARY;
  ASSERT_EQ(testing::RunTool(dir.path(), {"twinkle.kar"}, options).status, 0);
  const std::string readme = Read("README.md");
  // If the README lacks the phrase, find() gives npos, and the clamp to size() leaves an empty
  // text instead of an exception. The block then stays empty and the comparison below reports it.
  std::istringstream lines(readme.substr(std::min(readme.find("writes `twinkle.lrc`"), readme.size())));
  std::string block, line;
  // Skips to the opening fence and drops it; the next loop collects lines up to the closing one,
  // putting back the newline that getline removes.
  while (std::getline(lines, line) && !line.starts_with("```")) {
  }
  while (std::getline(lines, line) && !line.starts_with("```")) block += line + "\n";
  EXPECT_EQ(block, testing::ReadText(dir / "twinkle.lrc"));
}
#endif

// Every option the help names, the man page names too.
TEST(LrcDocuments, TheManPageHasEveryOptionOfTheHelp) {
  const std::string manPage = Read("docs/verslab-lrc.1");
  // The words of the tag lines, the line after each .TP, in OPTIONS.
  std::set<std::string> tagWords;
  // The text starts with the .SH OPTIONS line itself, which is why the loop's stop at the next .SH
  // must except it.
  std::istringstream lines(manPage.substr(manPage.find(".SH OPTIONS")));
  for (std::string line, before; std::getline(lines, line); before = line) {
    if (line.starts_with(".SH") && !line.starts_with(".SH OPTIONS")) break;
    if (before != ".TP") continue;
    // Quotes and commas become blanks so that a tag line such as .BR -o ", " --output splits into
    // the bare words -o and --output.
    std::replace(line.begin(), line.end(), '"', ' ');
    std::replace(line.begin(), line.end(), ',', ' ');
    std::istringstream words(line);
    for (std::string word; words >> word;) tagWords.insert(word);
  }
  // The value is looked for in the help only; the man page is asked for the bare name. A new
  // option needs a row here to be checked.
  const struct {
    std::string name, value;
  } options[] = {{"-o", ""},           {"--output", " OUT"},     {"-f", ""},
                 {"--force", ""},      {"--format", " FORMAT"},  {"--words", ""},
                 {"--offset", " MS"},  {"--encoding", " NAME"},  {"--help", ""},
                 {"--version", ""},    {"--", ""}};
  for (const auto& option : options) {
    EXPECT_NE(std::string(messages::kHelp).find(" " + option.name + option.value), std::string::npos) << option.name;
    EXPECT_TRUE(tagWords.contains(option.name)) << option.name;
  }
}

}  // namespace
}  // namespace verslab::lrc
