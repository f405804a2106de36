// The formats as the command writes them: --format, -o by its extension,
// -o -, the names a batch makes, and --offset; each file holds exactly what
// the renderer makes of the song.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "encodings/word_decoder.h"
#include "formats/format.h"
#include "lrc/messages.h"
#include "support/fixtures.h"
#include "support/kar_builder.h"
#include "support/tool_run.h"
#include "timed/timed_lyric.h"

#ifndef VERSLAB_LRC_BINARY
#error "VERSLAB_LRC_BINARY must name the built verslab-lrc"
#endif

namespace verslab::testing {
namespace {

namespace fs = std::filesystem;
using formats::Format;

// Tags, two lines, and words each format must escape.
Bytes Song() {
  // The slash and backslashes are line marks, not lyrics, so {a} begins a line of its own and none
  // of the marks is in the expected text. With two notes ahead of it, {a} falls 0.20 s in, which
  // the offset test relies on.
  return KarFile({TrackBuilder().Text("@TSong").Text("@TSinger").Chunk(),
                  TrackBuilder().Text("\\R&B").Note(60, 96).Text(" <x>/").Note(62, 96).Text("{a}\\").Note(64, 96).Chunk()});
}

// Builds the expected text in process with the renderer itself. The cases therefore check what the
// command does with options, names and streams; a mistake in the renderer would be on both sides
// and pass here.
std::string Rendered(Format format, formats::RenderOptions options = {}) {
  timed::TimedLyricReader reader;
  reader.Feed(Song());
  encodings::EngineWordDecoder words;
  return formats::Render(format, reader.Finish(words), options);
}

// Maps each bare file name to its content. The directory is listed whole, so a stray file left
// behind by a run fails the comparison too.
std::map<std::string, std::string> Listing(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(dir)) files[entry.path().filename().string()] = ReadText(entry.path());
  return files;
}

struct Case {
  std::string what;
  std::map<std::string, std::string> before;  // besides song.kar
  std::vector<std::string> args;
  // 0 when all is written, 1 when an existing file is refused, 2 when the arguments are wrong.
  int status;
  std::string err;
  std::string out;
  std::map<std::string, std::string> after;  // besides song.kar
};

TEST(FormatsCommand, FormatsNamesAndStreams) {
  const std::string kar = AsText(Song());
  const std::string lrc = Rendered(Format::kLrc), srt = Rendered(Format::kSrt), vtt = Rendered(Format::kVtt),
                    ass = Rendered(Format::kAss), json = Rendered(Format::kJson);
  // Fatal, because the cases compare against these texts: if they were empty or in the wrong
  // format, equally wrong output would match.
  ASSERT_TRUE(srt.starts_with("1\n") && vtt.starts_with("WEBVTT\n") && ass.starts_with("[Script Info]\n") &&
              json.starts_with("{\"title\":\"Song\""))
      << srt << vtt << ass << json;
  const std::string tryHelp = std::string(lrc::messages::kTryHelp) + "\n";
  // `after` must name again each file of `before` that survives, such as b.mid in the batch, since
  // the whole directory is compared. The offset of -150 would take the first line, at 0, below
  // zero, where stamps stop at 0, and moves {a} from 200 ms to 50.
  const Case cases[] = {
      {"each format by name", {}, {"--format", "srt", "song.kar"}, 0, "", "", {{"song.srt", srt}}},
      {"a batch", {{"b.mid", kar}}, {"--format=vtt", "song.kar", "b.mid"}, 0, "", "",
       {{"song.vtt", vtt}, {"b.mid", kar}, {"b.vtt", vtt}}},
      {"ASS", {}, {"--format", "ass", "song.kar"}, 0, "", "", {{"song.ass", ass}}},
      {"JSON in any case", {}, {"--format", "JSON", "song.kar"}, 0, "", "", {{"song.json", json}}},
      {"LRC named", {}, {"--format", "lrc", "song.kar"}, 0, "", "", {{"song.lrc", lrc}}},
      {"-o by its extension", {}, {"-o", "out.ass", "song.kar"}, 0, "", "", {{"out.ass", ass}}},
      {"-o's extension in any case", {}, {"-o", "OUT.Json", "song.kar"}, 0, "", "", {{"OUT.Json", json}}},
      {"-o with another extension is LRC", {}, {"-o", "out.txt", "song.kar"}, 0, "", "", {{"out.txt", lrc}}},
      {"--format wins over -o's extension", {}, {"--format", "json", "-o", "out.srt", "song.kar"}, 0, "", "",
       {{"out.srt", json}}},
      {"-o - in the format named", {}, {"--format", "vtt", "-o", "-", "song.kar"}, 0, "", vtt, {}},
      {"-o - is LRC by default", {}, {"-o", "-", "song.kar"}, 0, "", lrc, {}},
      {"the .lrc is not the .srt", {{"song.lrc", "old"}}, {"--format", "srt", "song.kar"}, 0, "", "",
       {{"song.lrc", "old"}, {"song.srt", srt}}},
      {"an existing file of the format", {{"song.srt", "old"}}, {"--format", "srt", "song.kar"}, 1,
       "verslab-lrc: song.srt: " + std::string(lrc::messages::kAlreadyExists) + "\n", "", {{"song.srt", "old"}}},
      {"replaced with --force", {{"song.srt", "old"}}, {"-f", "--format", "srt", "song.kar"}, 0, "", "",
       {{"song.srt", srt}}},
      {"an offset", {}, {"--offset", "-150", "--format", "json", "-o", "-", "song.kar"}, 0, "",
       Rendered(Format::kJson, {.offsetMilliseconds = -150}), {}},
      {"an offset in the .lrc, with --words", {}, {"--words", "--offset=+1005", "song.kar"}, 0, "", "",
       {{"song.lrc", Rendered(Format::kLrc, {.words = true, .offsetMilliseconds = 1005})}}},
      {"a format not known", {}, {"--format", "txt", "song.kar"}, 2,
       "verslab-lrc: unknown format 'txt' (lrc, srt, vtt, ass or json)\n" + tryHelp, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new directory for each case, so a file written by one can't trip the check for an existing
    // file in another.
    TempDir dir;
    WriteFile(dir / "song.kar", Song());
    for (const auto& [name, text] : c.before) WriteFile(dir / name, BytesOf(text));
    RunOptions options;
    options.tool = VERSLAB_LRC_BINARY;
    const ToolResult r = RunTool(dir.path(), c.args, options);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.console, c.err);
    EXPECT_EQ(r.out, c.out);
    // The input must come through byte for byte, so it is added here to what every case expects.
    std::map<std::string, std::string> after = c.after;
    after["song.kar"] = kar;
    EXPECT_EQ(Listing(dir.path()), after);
  }
}

// The offset moves every stamp, by whole hundredths in the .lrc.
TEST(FormatsCommand, AnOffsetMovesEveryStamp) {
  const std::string plain = Rendered(Format::kLrc);
  const std::string later = Rendered(Format::kLrc, {.offsetMilliseconds = 1000});
  ASSERT_NE(plain, later);
  // The leading newline pins the stamp to a line's start. Angle and curly brackets come out as
  // look-alikes, and 1000 ms is 100 hundredths, so 00:00.20 becomes 00:01.20 below.
  EXPECT_NE(plain.find("\n[00:00.00]R&B \u2039x\u203A\n[00:00.20]\u2774a\u2775\n"), std::string::npos) << plain;
  EXPECT_NE(later.find("\n[00:01.00]R&B \u2039x\u203A\n[00:01.20]\u2774a\u2775\n"), std::string::npos) << later;
}

}  // namespace
}  // namespace verslab::testing
