// The README, the manual and the man page quote every text that a run shows
// exactly as the tool writes it. The texts come from the code itself, so a
// change on either side that is not made on the other fails here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "rules/failure_report.h"
#include "rules/texts.h"
#include "support/documents.h"
#include "support/tool_run.h"

namespace verslab {
namespace {

namespace fs = std::filesystem;

// The documents' one notation for the two names in the messages.
constexpr std::string_view kKarFile = "KARFILE";
constexpr std::string_view kTxtFile = "TXTFILE";

struct Document {
  const char* path;
  bool roff;
};

std::string ReadDocument(const Document& document) { return testing::ReadDocument(document.path, document.roff); }

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

std::string Joined(std::initializer_list<std::string_view> pieces) {
  std::string joined;
  for (const std::string_view piece : pieces) joined += piece;
  return joined;
}

// The report's form, with its number and place named as the documents name
// them.
std::string ReportForm() {
  const std::string sample(FailureReportLine(123, {0xABCD, 0xEF01}).text());
  std::string form = sample;
  static constexpr std::pair<std::string_view, std::string_view> kNames[] = {
      {"123", "NNN"}, {"ABCD", "SSSS"}, {"EF01", "OOOO"}};
  for (const auto& [value, name] : kNames) {
    const std::size_t at = form.find(value);
    if (at == std::string::npos) return "(no " + std::string(value) + " in " + sample + ")";
    form.replace(at, value.size(), name);
  }
  if (!form.ends_with("\r\n")) return "(no line end after " + sample + ")";
  form.resize(form.size() - 2);
  return form;
}

// Every text that the documents must quote, as the tool writes it.
std::vector<std::string> QuotedTexts() {
  using namespace messages;
  return {
      Quoted(kPleaseWait),
      Quoted(kUseKarExtension),
      Quoted(Joined({kCantOpen, kKarFile, kForRead})),
      Quoted(Joined({kCantOpen, kTxtFile, kForWrite})),
      Quoted(Joined({kTxtFile, kWasCreated})),
      Quoted(ReportForm()),
      Quoted(TrailerLine),
  };
}

std::string_view TrimmedRight(std::string_view line) {
  const std::size_t end = line.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view() : line.substr(0, end + 1);
}

// The usage screen's lines as the tool prints them, from the first with
// text to the last, blanks at their ends included (" VERSLAB, ").
std::vector<std::string> UsageLines() {
  std::vector<std::string> lines(1);
  for (const messages::UsagePiece& piece : messages::kUsageScreen) {
    lines.back() += piece.text;
    if (piece.lineEnd) lines.emplace_back();
  }
  if (lines.back().empty()) lines.pop_back();
  while (!lines.empty() && lines.front().empty()) lines.erase(lines.begin());
  return lines;
}

std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  for (std::size_t start = 0; start <= text.size();) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// Whether `text` holds `screen` as a block: line by line, each shifted by the
// same indentation, with the blanks the tool prints at a line's end, and
// blank lines where the screen has empty ones.
bool ShowsBlock(std::string_view text, const std::vector<std::string>& screen) {
  const std::vector<std::string_view> lines = Lines(text);
  for (std::size_t first = 0; first + screen.size() <= lines.size(); ++first) {
    if (!lines[first].ends_with(screen[0])) continue;
    const std::string_view indent = lines[first].substr(0, lines[first].size() - screen[0].size());
    if (indent.find_first_not_of(' ') != std::string_view::npos) continue;
    bool all = true;
    for (std::size_t i = 1; all && i < screen.size(); ++i) {
      const std::string_view line = lines[first + i];
      all = screen[i].empty() ? TrimmedRight(line).empty()
                              : line.starts_with(indent) && line.substr(indent.size()) == screen[i];
    }
    if (all) return true;
  }
  return false;
}

void PrintTo(const Document& document, std::ostream* out) { *out << document.path; }

// What a document quotes, it quotes with the blanks the tool writes.
void ExpectNoMessageWithoutItsBlanks(const Document& document) {
  const std::string text = ReadDocument(document);
  ASSERT_GT(text.size(), 1000u) << "cannot read " << document.path;
  for (const std::string& quoted : QuotedTexts()) {
    const std::string_view inner = std::string_view(quoted).substr(1, quoted.size() - 2);
    const std::size_t first = inner.find_first_not_of(' ');
    const std::string_view bare = inner.substr(first, inner.find_last_not_of(' ') - first + 1);
    if (bare.size() == inner.size()) continue;
    EXPECT_EQ(text.find(Quoted(bare)), std::string::npos)
        << document.path << " quotes " << Quoted(bare) << ", which the tool writes as " << quoted;
  }
}

// The manual and the man page are the reference: every message, the report,
// the trailer and the usage screen as the tool writes them.
class Reference : public ::testing::TestWithParam<Document> {};

TEST_P(Reference, QuotesEveryMessageTheReportAndTheTrailerExactly) {
  const std::string text = ReadDocument(GetParam());
  ASSERT_GT(text.size(), 1000u) << "cannot read " << GetParam().path;
  for (const std::string& quoted : QuotedTexts()) {
    EXPECT_NE(text.find(quoted), std::string::npos) << GetParam().path << " does not quote " << quoted;
  }
}

TEST_P(Reference, NeverQuotesAMessageWithoutItsBlanks) { ExpectNoMessageWithoutItsBlanks(GetParam()); }

TEST_P(Reference, ShowsTheUsageScreenLineByLine) {
  const std::vector<std::string> screen = UsageLines();
  ASSERT_GT(screen.size(), 5u);
  EXPECT_TRUE(ShowsBlock(ReadDocument(GetParam()), screen)) << GetParam().path
                                                            << " does not show the usage screen as it is";
}

INSTANTIATE_TEST_SUITE_P(Documents, Reference,
                         ::testing::Values(Document{"docs/VERSLAB.TXT", false}, Document{"docs/verslab.1", true}),
                         [](const ::testing::TestParamInfo<Document>& info) {
                           return std::string(info.param.roff ? "ManPage" : "Manual");
                         });

// The README summarises and links; what it quotes, it quotes as written.
TEST(Readme, NeverQuotesAMessageWithoutItsBlanks) { ExpectNoMessageWithoutItsBlanks({"README.md", false}); }

TEST(Readme, QuotesTheUsageScreensFirstLineWithItsBlanks) {
  EXPECT_NE(ReadDocument({"README.md", false}).find(Quoted(UsageLines().at(0))), std::string::npos);
}

// The file names the README gives (verslab_1.1.0_amd64.deb,
// verslab-1.1.0-win64.zip) are the ones the package step makes.
TEST(Readme, NamesTheFilesOfTheVersionBeingBuilt) {
  const std::string readme = ReadDocument({"README.md", false});
  const std::regex named(R"(verslab[_-](\d+\.\d+\.\d+)[_-])");
  int names = 0;
  for (auto it = std::sregex_iterator(readme.begin(), readme.end(), named); it != std::sregex_iterator(); ++it, ++names) {
    EXPECT_EQ((*it)[1].str(), VERSLAB_VERSION) << (*it)[0].str();
  }
  EXPECT_GT(names, 0) << "the README names no package";
}

// A heading's anchor as GitHub makes it: lower case, blanks as '-',
// punctuation left out, "-1", "-2" after a repeated one.
std::map<std::string, int> Anchors(const std::string& markdown) {
  std::map<std::string, int> anchors;
  std::istringstream lines(markdown);
  bool fenced = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("```")) fenced = !fenced;
    if (fenced || !line.starts_with("#")) continue;
    const std::string title = line.substr(line.find_first_not_of('#'));
    std::string anchor;
    for (const char c : title) {
      const unsigned char u = static_cast<unsigned char>(c);
      if (std::isalnum(u) || c == '-' || c == '_' || u >= 0x80) anchor += static_cast<char>(std::tolower(u));
      if (c == ' ') anchor += '-';
    }
    anchor.erase(0, anchor.find_first_not_of('-'));
    const int seen = anchors[anchor]++;
    if (seen > 0) anchors[anchor + "-" + std::to_string(seen)] = 1;
  }
  return anchors;
}

TEST(Readme, LinksLeadToFilesAndHeadingsThatExist) {
  const std::string readme = ReadDocument({"README.md", false});
  const std::map<std::string, int> anchors = Anchors(readme);
  const std::regex link(R"(\]\(([^)\s]+)\))");
  int links = 0;
  for (auto it = std::sregex_iterator(readme.begin(), readme.end(), link); it != std::sregex_iterator(); ++it, ++links) {
    const std::string target = (*it)[1].str();
    if (target.starts_with("#")) {
      EXPECT_TRUE(anchors.contains(target.substr(1))) << "no heading for " << target;
    } else if (target.find("://") == std::string::npos) {
      EXPECT_TRUE(fs::exists(fs::path(VERSLAB_SOURCE_DIR) / target)) << "no file " << target;
    }
  }
  EXPECT_GT(links, 10) << "the README links almost nothing";
}

// The fenced block that follows the first line holding `after`.
std::string BlockAfter(const std::string& markdown, std::string_view after) {
  std::istringstream lines(markdown.substr(std::min(markdown.find(after), markdown.size())));
  std::string block, line;
  while (std::getline(lines, line) && !line.starts_with("```")) {
  }
  while (std::getline(lines, line) && !line.starts_with("```")) block += line + "\n";
  return block;
}

TEST(Readme, ShowsTheExamplesLyricFileAsVerslabWritesIt) {
  const testing::TempDir dir;
  fs::copy_file(fs::path(VERSLAB_SOURCE_DIR) / "examples/twinkle.kar", dir / "twinkle.kar");
  ASSERT_EQ(testing::RunTool(dir.path(), {"twinkle.kar"}).status, 0);
  std::string lyric = testing::ReadText(dir / "twinkle.txt");
  std::erase(lyric, '\r');
  EXPECT_EQ(BlockAfter(ReadDocument({"README.md", false}), "writes `twinkle.txt`"), lyric);
}

// The Layout names every folder of the top, of src/ and of tests/, and only
// folders that are there.
TEST(Readme, LayoutNamesEveryFolderThatIsThere) {
  const std::string readme = ReadDocument({"README.md", false});
  const std::size_t at = readme.find("### Layout\n");
  ASSERT_NE(at, std::string::npos);
  std::set<std::string> named;
  std::istringstream lines(readme.substr(at));
  std::string line;
  std::getline(lines, line);
  while (std::getline(lines, line) && !line.starts_with("#")) {
    std::istringstream words(line);
    std::string first;
    if (line.starts_with("    ") && line[4] != ' ' && words >> first && first.ends_with("/")) {
      named.insert(first);
      EXPECT_TRUE(fs::is_directory(fs::path(VERSLAB_SOURCE_DIR) / first)) << "the Layout names " << first;
    }
  }
  const fs::path source(VERSLAB_SOURCE_DIR);
  for (const std::string top : {"", "src/", "tests/"}) {
    for (const fs::directory_entry& entry : fs::directory_iterator(source / top)) {
      const std::string name = entry.path().filename().string();
      const bool made = name.starts_with("build") || (name.starts_with(".") && name != ".ci") || name == "node_modules";
      // src/ and tests/ are named by their folders.
      const bool parent = top.empty() && (name == "src" || name == "tests");
      if (!entry.is_directory() || made || parent) continue;
      EXPECT_TRUE(named.contains(top + name + "/")) << "the Layout leaves out " << top << name << "/";
    }
  }
}

// The version has one home, the project's; the package's changelog is held
// to it at configure.
TEST(ManPage, NamesTheVersionBeingBuilt) {
  for (const char* name : {"docs/verslab.1", "docs/verslab-lrc.1"}) {
    const std::string page = ReadDocument({name, false});
    const std::string heading = page.substr(0, page.find('\n'));
    EXPECT_NE(heading.find("\"VERSLAB " VERSLAB_VERSION "\""), std::string::npos) << name << ": " << heading;
  }
}

TEST(Unroff, GivesTheTextThatTheManPageShows) {
  EXPECT_EQ(Unroff("\\fB\\(dqCan\\(aqt open file \\fIKARFILE\\fB for read.\\ \\(dq\\fR"),
            "\"Can't open file KARFILE for read. \"");
  EXPECT_EQ(Unroff("\\e\\-\\&x \\ee"), "\\-x \\e");
  EXPECT_EQ(Unroff("\\(rsfB"), "\\fB");
}

}  // namespace
}  // namespace verslab
