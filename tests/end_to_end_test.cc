// The whole tool, run as a user runs it: console text, standard output,
// exit status and the files it leaves, compared byte for byte. The AnyHost
// suites hold what every host can show; the Windows build runs them too.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>

#include "support/fixtures.h"
#include "support/kar_builder.h"
#include "support/tool_run.h"

namespace verslab::testing {
namespace {

namespace fs = std::filesystem;



// A lyric that fills more than one 128-byte block.
Bytes LongSongFile() {
  TrackBuilder lyric;
  for (int i = 0; i < 40; ++i) lyric.Text(i == 0 ? "\\line" : "/line").Note(60, 10);
  return KarFile({lyric.Chunk()});
}

struct Case {
  const char* name;
  std::function<void(const TempDir&)> setup;
  std::vector<std::string> args;
  int status;
  std::string console;
  std::string out;                       // standard output
  std::vector<std::string> absent;       // files that must not exist afterwards
  std::vector<std::pair<std::string, std::string>> files;  // name, exact content
};

std::vector<Case> Cases() {
  const auto song = [](const TempDir& d) { WriteFile(d / "song.kar", SongFile()); };
  return {
      {"success", song, {"song.kar"}, 0, kPleaseWait + "song.txt file was created\r\n", "", {},
       {{"song.txt", kSongLyric}}},
      {"upper-case name keeps its case but for txt",
       [](const TempDir& d) { WriteFile(d / "SONG.KAR", SongFile()); }, {"SONG.KAR"}, 0,
       kPleaseWait + "SONG.txt file was created\r\n", "", {}, {{"SONG.txt", kSongLyric}}},
      {"blanks inside a name, further parameters ignored",
       [](const TempDir& d) { WriteFile(d / "My Song.kar", SongFile()); },
       {" ", "My Song.kar", "extra.kar"}, 0, kPleaseWait + "My Song.txt file was created\r\n", "",
       {"extra.txt"}, {{"My Song.txt", kSongLyric}}},
      {"wrong extension", song, {"song.mid"}, 0,
       kPleaseWait + "\r\n Please use .KAR extension !!!\r\n\r\n", "", {"song.txt"}, {}},
      {"an option is no option", song, {"-h"}, 0,
       kPleaseWait + "\r\n Please use .KAR extension !!!\r\n\r\n", "", {}, {}},
      {"input missing", nullptr, {"none.kar"}, 0,
       kPleaseWait + "Can't open file none.kar for read. \r\n", "", {"none.txt"}, {}},
      {"input is a directory", [](const TempDir& d) { fs::create_directory(d / "dir.kar"); },
       {"dir.kar"}, 0, kPleaseWait + "Can't open file dir.kar for read. \r\n", "", {"dir.txt"}, {}},
      {"lyric name is a directory",
       [](const TempDir& d) {
         WriteFile(d / "song.kar", SongFile());
         fs::create_directory(d / "song.txt");
       },
       {"song.kar"}, 0, kPleaseWait + "Can't open file song.txt for write. \r\n", "", {}, {}},
      {"lyric name is a link to the input",
       [](const TempDir& d) {
         WriteFile(d / "song.kar", SongFile());
         fs::create_symlink("song.kar", d / "song.txt");
       },
       {"song.kar"}, 0, kPleaseWait + "Can't open file song.txt for write. \r\n", "", {},
       {{"song.kar", AsText(SongFile())}}},
      {"existing lyric file is written anew",
       [](const TempDir& d) {
         WriteFile(d / "song.kar", SongFile());
         WriteFile(d / "song.txt", Bytes(5000, 'z'));
       },
       {"song.kar"}, 0, kPleaseWait + "song.txt file was created\r\n", "", {},
       {{"song.txt", kSongLyric}}},
      {"empty input", [](const TempDir& d) { WriteFile(d / "e.kar", {}); }, {"e.kar"}, 100, kPleaseWait,
       "Runtime error 100 at 0001:0002.\r\n", {}, {{"e.txt", ""}}},
      {"full disk during the scan",
       [](const TempDir& d) {
         WriteFile(d / "long.kar", LongSongFile());
         fs::create_symlink("/dev/full", d / "long.txt");
       },
       {"long.kar"}, 101, kPleaseWait, "Runtime error 101 at 0002:0002.\r\n", {}, {}},
      {"full disk at the close",
       [](const TempDir& d) {
         WriteFile(d / "song.kar", SongFile());
         fs::create_symlink("/dev/full", d / "song.txt");
       },
       {"song.kar"}, 101, kPleaseWait, "Runtime error 101 at 0003:0003.\r\n", {}, {}},
  };
}

// Each regular .kar file in `dir`, as it is.
std::map<std::string, Snapshot> KarFilesIn(const fs::path& dir) {
  std::map<std::string, Snapshot> files;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().extension() == ".kar" && entry.is_regular_file()) files.emplace(entry.path().filename(), entry.path());
  }
  return files;
}

TEST(AnyHostEndToEnd, EveryOrdinaryEndOfARun) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    if (c.setup) c.setup(dir);
    const auto inputsBefore = KarFilesIn(dir.path());
    const ToolResult r = RunTool(dir.path(), c.args);
    EXPECT_EQ(KarFilesIn(dir.path()), inputsBefore) << "an input changed";
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.console, c.console);
    EXPECT_EQ(r.out, c.out);
    for (const auto& name : c.absent) EXPECT_FALSE(fs::exists(dir / name)) << name;
    for (const auto& [name, content] : c.files) EXPECT_EQ(ReadText(dir / name), content) << name;
  }
}

TEST(AnyHostEndToEnd, AFailedStepKeepsTheCompleteBlocksOnly) {
  // 300 bytes of lyric, then the data runs out: two whole blocks are kept.
  TempDir dir;
  TrackBuilder lyric;
  lyric.TextInPieces("\\" + std::string(300, 'w'));
  Bytes file = Concat({HeaderChunk(1, 1), BytesOf("MTrk"), {0, 0, 0xFF, 0xFF}, lyric.Events()});
  WriteFile(dir / "cut.kar", file);
  const ToolResult r = RunTool(dir.path(), {"cut.kar"});
  EXPECT_EQ(r.status, 100);
  EXPECT_EQ(ReadText(dir / "cut.txt"), std::string(256, 'w'));
}

TEST(EndToEnd, NamesLongerThanTheHostsPathLimit) {
  TempDir dir;
  // The host refuses the whole name, so the test goes a folder at a time.
  const DeepFolders deep(dir.path());
  deep.Inside([] { WriteFile("deep.kar", SongFile()); });
  const ToolResult r = RunTool(dir.path(), {deep.relative() + "deep.kar"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.console, kPleaseWait + deep.relative() + "deep.txt file was created\r\n");
  deep.Inside([] { EXPECT_EQ(ReadText("deep.txt"), kSongLyric); });
}

#ifndef VERSLAB_SANITIZED
// Under a shrinking limit on its data memory the tool ends with its message
// and status 0, or with the 203 report and an empty lyric file; never with
// a crash once it has started. Some limit lets it start but refuses the
// block buffer, except where the C library's start-up heap already holds
// it: a 32-bit one's does.
TEST(EndToEnd, ShortOfMemoryTheRunEndsWith203) {
  int refused = 0;
  rlim_t leastStart = 0;
  for (rlim_t kib = 16; kib <= 2048; kib += 8) {
    TempDir dir;
    WriteFile(dir / "song.kar", SongFile());
    RunOptions options;
    options.dataLimit = kib * 1024;
    const ToolResult r = RunTool(dir.path(), {"song.kar"}, options);
    SCOPED_TRACE(std::to_string(kib) + " KiB");
    if (r.console.rfind(kPleaseWait, 0) != 0) {
      // Before its first message: the C library's start-up failed (SIGSEGV,
      // or 127 as the loader's), or copying the parameter found no memory.
      const bool neverStarted = r.signal == SIGSEGV || r.status == 127;
      EXPECT_TRUE(neverStarted || (r.status == 203 && r.console.empty()))
          << "status " << r.status << ", signal " << r.signal << ", console: " << r.console;
      continue;
    }
    if (leastStart == 0) leastStart = kib;
    if (r.status == 0) {
      EXPECT_EQ(ReadText(dir / "song.txt"), kSongLyric);
      continue;
    }
    EXPECT_EQ(r.status, 203);
    // The block buffer refused, or a name or message before it.
    const bool buffer = r.out == "Runtime error 203 at 0001:0001.\r\n";
    EXPECT_TRUE(buffer || r.out == "Runtime error 203 at 0003:0001.\r\n") << r.out;
    EXPECT_EQ(r.console, kPleaseWait);
    if (buffer) {
      ++refused;
      EXPECT_EQ(ReadText(dir / "song.txt"), "") << "created, and left empty";
    }
  }
  const Bytes tool = ReadFile(ToolPath());
  const bool elf32 = tool.size() > 4 && tool[0] == 0x7F && tool[4] == 1;
  if (refused == 0 && leastStart != 0 && elf32) {
    GTEST_SKIP() << "a 32-bit tool: its C library's first heap, made before main, already holds the "
                    "64000-byte buffer, so no limit lets it start and then refuses the buffer (it starts from "
                 << leastStart << " KiB on)";
  }
  EXPECT_GT(refused, 0) << "no limit refused just the block buffer";
}
#endif

// 255 for SIGTERM and SIGHUP; SIGINT ends the run by SIGINT itself, so that
// the shell that started it stops its loop too.
TEST(EndToEnd, BreakSignalsEndTheRunAtOnce) {
  for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(sig));
    TempDir dir;
    ASSERT_EQ(mkfifo((dir / "wait.kar").c_str(), 0644), 0);
    RunOptions options;
    options.whileRunning = [&](pid_t pid, const Session& session) {
      // "Please wait !" comes once the handlers are installed.
      ASSERT_TRUE(AwaitText(session, "Please wait !"));
      kill(pid, sig);
    };
    const ToolResult r = RunTool(dir.path(), {"wait.kar"}, options);
    if (sig == SIGINT) {
      EXPECT_EQ(r.signal, SIGINT);
    } else {
      EXPECT_EQ(r.status, 255);
    }
    EXPECT_EQ(r.console, kPleaseWait) << "nothing of the tool's own after the break";
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(fs::exists(dir / "wait.txt"));
  }
}

TEST(EndToEnd, BreakKeyLetsTheExtractionFinishThenEndsWith255) {
  TempDir dir;
  ASSERT_EQ(mkfifo((dir / "pipe.kar").c_str(), 0644), 0);
  // A pipe has no size of its own, so the reader wants whole blocks: give it
  // exactly one, with the song at its start.
  Bytes song = SongFile();
  song.resize(64000, 0);
  RunOptions options;
  options.whileRunning = [&](pid_t pid, const Session& session) {
    ASSERT_TRUE(AwaitText(session, "Please wait !"));
    kill(pid, SIGQUIT);
    const int fd = open((dir / "pipe.kar").c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, song.data(), song.size()), static_cast<ssize_t>(song.size()));
    close(fd);
  };
  const ToolResult r = RunTool(dir.path(), {"pipe.kar"}, options);
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.console, kPleaseWait + "pipe.txt file was created\r\n^C\r\n");
  EXPECT_EQ(ReadText(dir / "pipe.txt"), kSongLyric);
}

TEST(AnyHostEndToEnd, TheInputIsNeverChanged) {
  TempDir dir;
  WriteFile(dir / "song.kar", SongFile());
  ASSERT_EQ(chmod((dir / "song.kar").c_str(), 0444), 0);
  const Snapshot before(dir / "song.kar");
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const ToolResult r = RunTool(dir.path(), {"song.kar"});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(Snapshot(dir / "song.kar") == before);
  EXPECT_EQ(before.bytes, SongFile());
}

}  // namespace
}  // namespace verslab::testing
