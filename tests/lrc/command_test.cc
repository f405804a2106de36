// verslab-lrc as a user runs it: statuses, messages, the files a batch
// leaves, breaks and a full disk. VERSLAB_LRC_TEST_TOOL puts another build
// in its place (the Windows one under wine, with VERSLAB_TEST_LAUNCHER):
// LrcCommand holds what every host shows alike, LrcCommandOnPosix what
// only POSIX shows (the system's words, the detector, terminals, modes,
// signals, mounts).
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "encodings/word_decoder.h"
#include "formats/format.h"
#include "lrc/messages.h"
#include "support/fixtures.h"
#include "support/kar_builder.h"
#include "support/own_mount.h"
#include "support/tool_run.h"
#include "timed/timed_lyric.h"

#ifndef VERSLAB_LRC_BINARY
#error "VERSLAB_LRC_BINARY must name the built verslab-lrc"
#endif

namespace verslab::testing {
namespace {

namespace fs = std::filesystem;

fs::path LrcTool() { return ToolPath("VERSLAB_LRC_TEST_TOOL", VERSLAB_LRC_BINARY); }

ToolResult RunLrc(const fs::path& dir, const std::vector<std::string>& args, RunOptions options = {}) {
  options.tool = LrcTool();
  return RunTool(dir, args, options);
}

// What the engine itself makes of `file`: the command must write exactly
// that.
timed::TimedLyric EngineLyric(const Bytes& file) {
  timed::TimedLyricReader reader;
  reader.Feed(file);
  encodings::EngineWordDecoder words;  // detecting, as the command does unless told
  return reader.Finish(words);
}

std::string EngineLrc(const Bytes& file, bool words = false) {
  return formats::Render(formats::Format::kLrc, EngineLyric(file), {.words = words});
}

std::string WhyNone(const Bytes& file) { return std::string(EngineLyric(file).whyNone); }

Bytes OtherSong() {
  return KarFile({TrackBuilder().Text("@KOther").Chunk(),
                  TrackBuilder().Text("\\Sing").Note(60, 480).Text(" a/").Note(62, 240).Text("song").Chunk()});
}
Bytes Silent() { return KarFile({TrackBuilder().Note(60, 96).Note(62, 96).Chunk()}); }

const std::string kTryHelp = std::string(lrc::messages::kTryHelp) + "\n";

// In a listing, a folder; anything else that is no file shows as "<other>".
const std::string kFolder = "<folder>";

// Every file in `dir` and its bytes.
std::map<std::string, std::string> Listing(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    files[name] = entry.is_regular_file() ? ReadText(entry.path()) : entry.is_directory() ? kFolder : "<other>";
  }
  return files;
}

// The names of the entries in `dir`.
std::set<std::string> Names(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
  return names;
}

struct Case {
  std::string what;
  std::map<std::string, std::string> before;  // the folder's files
  std::vector<std::string> args;
  int status;
  std::string err;
  std::string out;
  std::map<std::string, std::string> after;  // the folder's files, nothing else
};

void Check(const Case& c) {
  SCOPED_TRACE(c.what);
  TempDir dir;
  for (const auto& [name, bytes] : c.before) {
    if (bytes == kFolder) {
      fs::create_directory(dir / name);
    } else {
      WriteFile(dir / name, BytesOf(bytes));
    }
  }
  const ToolResult r = RunLrc(dir.path(), c.args);
  EXPECT_EQ(r.status, c.status);
  EXPECT_EQ(r.console, c.err);
  EXPECT_EQ(r.out, c.out);
  EXPECT_EQ(Listing(dir.path()), c.after) << "no temporary file, no half file, the inputs unchanged";
}

const std::string kSong = AsText(SongFile());
const std::string kOther = AsText(OtherSong());
const std::string kSilent = AsText(Silent());

TEST(LrcCommand, EveryEndOfABatch) {
  const std::string songLrc = EngineLrc(SongFile());
  const std::string otherLrc = EngineLrc(OtherSong());
  ASSERT_NE(songLrc.find("Hello"), std::string::npos) << songLrc;
  const Case cases[] = {
      {"one file", {{"song.kar", kSong}}, {"song.kar"}, 0, "", "", {{"song.kar", kSong}, {"song.lrc", songLrc}}},
      {"any extension, or none",
       {{"a.mid", kSong}, {"b", kOther}},
       {"a.mid", "b"},
       0,
       "",
       "",
       {{"a.mid", kSong}, {"a.lrc", songLrc}, {"b", kOther}, {"b.lrc", otherLrc}}},
      {"a batch with a file without words: the others are written",
       {{"a.kar", kSong}, {"b.kar", kSilent}, {"c.kar", kOther}},
       {"a.kar", "b.kar", "c.kar"},
       1,
       "verslab-lrc: b.kar: no words: " + WhyNone(Silent()) + "\n",
       "",
       {{"a.kar", kSong}, {"a.lrc", songLrc}, {"b.kar", kSilent}, {"c.kar", kOther}, {"c.lrc", otherLrc}}},
      {"an existing .lrc is left alone and named, the others go on",
       {{"song.kar", kSong}, {"song.lrc", "old"}, {"other.kar", kOther}},
       {"song.kar", "other.kar"},
       1,
       "verslab-lrc: song.lrc: already exists, left alone (--force replaces it)\n",
       "",
       {{"song.kar", kSong}, {"song.lrc", "old"}, {"other.kar", kOther}, {"other.lrc", otherLrc}}},
      {"--force replaces it",
       {{"song.kar", kSong}, {"song.lrc", "old"}},
       {"--force", "song.kar"},
       0,
       "",
       "",
       {{"song.kar", kSong}, {"song.lrc", songLrc}}},
      {"-f as well",
       {{"song.kar", kSong}, {"song.lrc", "old"}},
       {"song.kar", "-f"},
       0,
       "",
       "",
       {{"song.kar", kSong}, {"song.lrc", songLrc}}},
      {"a second FILE with the same .lrc is refused, naming the first",
       {{"a.kar", kSong}, {"a.mid", kOther}},
       {"a.kar", "a.mid"},
       1,
       "verslab-lrc: a.lrc: already written from a.kar in this run, left alone\n",
       "",
       {{"a.kar", kSong}, {"a.mid", kOther}, {"a.lrc", songLrc}}},
      {"with --force as well",
       {{"a.kar", kSong}, {"a.mid", kOther}, {"a.lrc", "old"}},
       {"-f", "a.kar", "a.mid"},
       1,
       "verslab-lrc: a.lrc: already written from a.kar in this run, left alone\n",
       "",
       {{"a.kar", kSong}, {"a.mid", kOther}, {"a.lrc", songLrc}}},
      {"a folder in the .lrc's place, even with --force",
       {{"a.kar", kSong}, {"a.lrc", kFolder}},
       {"-f", "a.kar"},
       1,
       "verslab-lrc: a.lrc: Is a directory\n",
       "",
       {{"a.kar", kSong}, {"a.lrc", kFolder}}},
      {"a folder named by -o",
       {{"a.kar", kSong}, {"d", kFolder}},
       {"-f", "-o", "d/", "a.kar"},
       1,
       "verslab-lrc: d/: Is a directory\n",
       "",
       {{"a.kar", kSong}, {"d", kFolder}}},
      {"a folder named by -o, without its slash",
       {{"a.kar", kSong}, {"d", kFolder}},
       {"-f", "-o", "d", "a.kar"},
       1,
       "verslab-lrc: d: Is a directory\n",
       "",
       {{"a.kar", kSong}, {"d", kFolder}}},
      {"a karaoke file named .lrc is never replaced by its own .lrc",
       {{"song.lrc", kSong}},
       {"-f", "song.lrc"},
       1,
       "verslab-lrc: song.lrc: is the karaoke file itself, left alone\n",
       "",
       {{"song.lrc", kSong}}},
      {"-o names the .lrc",
       {{"song.kar", kSong}},
       {"-o", "out.txt", "song.kar"},
       0,
       "",
       "",
       {{"song.kar", kSong}, {"out.txt", songLrc}}},
      {"-o - is standard output", {{"song.kar", kSong}}, {"-o", "-", "song.kar"}, 0, "", songLrc, {{"song.kar", kSong}}},
      {"--words", {{"song.kar", kSong}}, {"--words", "-o-", "song.kar"}, 0, "", EngineLrc(SongFile(), true),
       {{"song.kar", kSong}}},
      {"-- ends the options",
       {{"-f.kar", kSong}},
       {"--", "-f.kar"},
       0,
       "",
       "",
       {{"-f.kar", kSong}, {"-f.lrc", songLrc}}},
      {"--help", {}, {"--help"}, 0, "", std::string(lrc::messages::kHelp), {}},
      {"--version", {}, {"--version"}, 0, "", "verslab-lrc " VERSLAB_VERSION "\n", {}},
      {"a usage error writes nothing",
       {{"a.kar", kSong}, {"b.kar", kOther}},
       {"-o", "x.lrc", "a.kar", "b.kar"},
       2,
       "verslab-lrc: option '-o' takes one FILE only\n" + kTryHelp,
       "",
       {{"a.kar", kSong}, {"b.kar", kOther}}},
      {"no FILE", {}, {"--words"}, 2, "verslab-lrc: no FILE given\n" + kTryHelp, "", {}},
      {"an unknown option", {{"a.kar", kSong}}, {"-q", "a.kar"}, 2, "verslab-lrc: unknown option '-q'\n" + kTryHelp,
       "", {{"a.kar", kSong}}},
      {"an encoding nobody knows",
       {{"a.kar", kSong}},
       {"--encoding", "no-such-code", "a.kar"},
       2,
       "verslab-lrc: unknown encoding 'no-such-code'\n" + kTryHelp,
       "",
       {{"a.kar", kSong}}},
  };
  for (const Case& c : cases) Check(c);
}

// Two FILEs whose .lrc names differ by case alone: two files on POSIX, one
// name on Windows, where the second is refused.
TEST(LrcCommand, TwoLrcNamesThatAreOneByTheHostsRules) {
  const bool windows = LrcTool().extension() == ".exe";
  TempDir dir;
  WriteFile(dir / "Song.kar", SongFile());
  WriteFile(dir / "song.mid", OtherSong());
  const ToolResult r = RunLrc(dir.path(), {"Song.kar", "song.mid"});
  std::map<std::string, std::string> after = {{"Song.kar", kSong}, {"song.mid", kOther}, {"Song.lrc", EngineLrc(SongFile())}};
  if (windows) {
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.console, "verslab-lrc: song.lrc: already written from Song.kar in this run, left alone\n");
  } else {
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.console, "");
    after["song.lrc"] = EngineLrc(OtherSong());
  }
  EXPECT_EQ(Listing(dir.path()), after);
}

// The system's own words for what went wrong, which differ by host.
TEST(LrcCommandOnPosix, TheSystemSaysWhyAFileFailed) {
  const std::string songLrc = EngineLrc(SongFile());
  const Case cases[] = {
      {"a file that is not there",
       {{"a.kar", kSong}},
       {"missing.kar", "a.kar"},
       1,
       "verslab-lrc: missing.kar: No such file or directory\n",
       "",
       {{"a.kar", kSong}, {"a.lrc", songLrc}}},
      {"the root folder named by -o: nothing is made in it",
       {{"a.kar", kSong}},
       {"-f", "-o", "/", "a.kar"},
       1,
       "verslab-lrc: /: Is a directory\n",
       "",
       {{"a.kar", kSong}}},
      {"a folder as the karaoke file",
       {{"dir.kar", kFolder}},
       {"dir.kar"},
       1,
       "verslab-lrc: dir.kar: Is a directory\n",
       "",
       {{"dir.kar", kFolder}}},
  };
  for (const Case& c : cases) Check(c);
}

// Reading stops once the bytes cannot be MIDI: a device that never ends
// ends the run at once, and a gigabyte through a pipe is not read to its
// end (its writer meets a closed pipe).
TEST(LrcCommandOnPosix, InputThatIsNotMidiIsReadNoFurther) {
  TempDir dir;
  fs::create_symlink("/dev/zero", dir / "zero.kar");
  RunOptions options;
  options.tool = LrcTool();
  const char* launcher = std::getenv("VERSLAB_TEST_LAUNCHER");
  options.env = {"LAUNCHER=" + std::string(launcher != nullptr ? launcher : "")};
  const ToolResult r = RunShell(dir.path(),
                                "timeout 60 $LAUNCHER \"$VERSLAB\" zero.kar; echo \"device: $?\"\n"
                                "head -c 1073741824 /dev/zero | timeout 60 $LAUNCHER \"$VERSLAB\" -o - /dev/stdin\n"
                                "echo \"pipe: ${PIPESTATUS[*]}\"",
                                options);
  const std::string notMidi = std::string(lrc::messages::kNoWords) + WhyNone(Bytes(8, 0)) + "\n";
  EXPECT_EQ(r.out, "device: 1\npipe: 141 1\n");
  EXPECT_EQ(r.console, "verslab-lrc: zero.kar: " + notMidi + "verslab-lrc: /dev/stdin: " + notMidi);
  EXPECT_EQ(Listing(dir.path()), (std::map<std::string, std::string>{{"zero.kar", "<other>"}}));
}

// A pipe or a device named by -o is written into, as a shell's ">" does,
// never replaced: a rename over it would take it from every program. A link
// named by -o leads where it leads; a link in a made name's place is still
// replaced, not written through.
TEST(LrcCommandOnPosix, APipeOrDeviceIsWrittenIntoNeverReplaced) {
  const std::string songLrc = EngineLrc(SongFile());
  TempDir dir;
  WriteFile(dir / "song.kar", SongFile());
  ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
  fs::create_symlink("pipe", dir / "link");
  // Open before the run, so that the run's open does not wait; the .lrc
  // fits in the pipe.
  const int reader = open((dir / "pipe").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_NE(reader, -1);
  const auto drain = [&] {
    std::string got;
    char buffer[4096];
    for (ssize_t n; (n = read(reader, buffer, sizeof buffer)) > 0;) got.append(buffer, static_cast<std::size_t>(n));
    return got;
  };
  for (const std::vector<std::string>& args : {std::vector<std::string>{"-o", "pipe", "song.kar"},
                                               {"-o", "link", "song.kar"},
                                               {"-f", "-o", "pipe", "song.kar"}}) {
    SCOPED_TRACE(args[args.size() - 2]);
    const ToolResult r = RunLrc(dir.path(), args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.console, "");
    EXPECT_EQ(drain(), songLrc);
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(dir / "pipe")));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir / "link")));
  }

  WriteFile(dir / "kept.lrc", BytesOf("old"));
  fs::create_symlink("kept.lrc", dir / "latest.lrc");
  const ToolResult through = RunLrc(dir.path(), {"-f", "-o", "latest.lrc", "song.kar"});
  EXPECT_EQ(through.status, 0);
  EXPECT_EQ(through.console, "");
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir / "latest.lrc")));
  EXPECT_EQ(ReadText(dir / "kept.lrc"), songLrc);

  WriteFile(dir / "other.kar", SongFile());
  fs::create_symlink("pipe", dir / "other.lrc");
  const ToolResult r = RunLrc(dir.path(), {"-f", "other.kar"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.console, "");
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / "other.lrc")));
  EXPECT_EQ(ReadText(dir / "other.lrc"), songLrc);
  EXPECT_EQ(drain(), "");
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(dir / "pipe")));
  close(reader);
}

// A link named by -o that leads to nothing makes the file its last link
// names, as a shell's ">" does, with or without --force, and stays a link.
// In a made name's place such a link is a file that exists: left alone, or
// with --force replaced, its target never made.
TEST(LrcCommandOnPosix, ALinkToNothingNamedByOMakesTheFileItNames) {
  const std::string songLrc = EngineLrc(SongFile());
  TempDir dir;
  WriteFile(dir / "song.kar", SongFile());
  fs::create_directory(dir / "d");
  fs::create_symlink("d/via", dir / "o.lrc");
  fs::create_symlink("tgt", dir / "d" / "via");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-o", "o.lrc", "song.kar"}, {"-f", "-o", "o.lrc", "song.kar"}}) {
    SCOPED_TRACE(args[0]);
    fs::remove(dir / "d" / "tgt");
    const ToolResult r = RunLrc(dir.path(), args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.console, "");
    EXPECT_EQ(fs::read_symlink(dir / "o.lrc"), "d/via");
    EXPECT_EQ(fs::read_symlink(dir / "d" / "via"), "tgt");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / "d" / "tgt")));
    EXPECT_EQ(ReadText(dir / "d" / "tgt"), songLrc);
  }

  fs::create_symlink("gone", dir / "song.lrc");
  const ToolResult kept = RunLrc(dir.path(), {"song.kar"});
  EXPECT_EQ(kept.status, 1);
  EXPECT_EQ(kept.console, "verslab-lrc: song.lrc: " + std::string(lrc::messages::kAlreadyExists) + "\n");
  EXPECT_EQ(fs::read_symlink(dir / "song.lrc"), "gone");
  const ToolResult replaced = RunLrc(dir.path(), {"-f", "song.kar"});
  EXPECT_EQ(replaced.status, 0);
  EXPECT_EQ(replaced.console, "");
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / "song.lrc")));
  EXPECT_EQ(ReadText(dir / "song.lrc"), songLrc);
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "gone")));
}

// A name given with -o that leads to the file standard output is open on
// (/dev/stdout, /dev/fd/1, or the file's own name) is written into standard
// output as -o - is: after ">" at its start, after ">>" at its end; the file
// is never replaced and needs no --force.
TEST(LrcCommandOnPosix, ANameThatLeadsToStandardOutputIsWrittenIntoIt) {
  const std::string songLrc = EngineLrc(SongFile());
  TempDir dir;
  WriteFile(dir / "song.kar", SongFile());
  for (const std::string name : {"/dev/stdout", "/dev/fd/1", "out.txt"}) {
    for (const bool append : {false, true}) {
      for (const bool force : {false, true}) {
        SCOPED_TRACE(name + (append ? " after >>" : " after >") + (force ? " with -f" : ""));
        WriteFile(dir / "out.txt", BytesOf("old\n"));
        struct stat before {};
        ASSERT_EQ(stat((dir / "out.txt").c_str(), &before), 0);
        const int fd = open((dir / "out.txt").c_str(), O_WRONLY | O_CLOEXEC | (append ? O_APPEND : O_TRUNC));
        ASSERT_NE(fd, -1);
        RunOptions options;
        options.stdoutFd = fd;
        std::vector<std::string> args = {"-o", name, "song.kar"};
        if (force) args.insert(args.begin(), "-f");
        const ToolResult r = RunLrc(dir.path(), args, options);
        close(fd);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.console, "");
        EXPECT_EQ(ReadText(dir / "out.txt"), (append ? "old\n" : "") + songLrc);
        struct stat after {};
        ASSERT_EQ(stat((dir / "out.txt").c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino) << "the file standard output is open on, not a new one";
        EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"out.txt", "song.kar"}));
      }
    }
  }
  // Another file than standard output's is left alone as ever.
  WriteFile(dir / "other.txt", BytesOf("theirs"));
  const ToolResult r = RunLrc(dir.path(), {"-o", "other.txt", "song.kar"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.console, "verslab-lrc: other.txt: " + std::string(lrc::messages::kAlreadyExists) + "\n");
  EXPECT_EQ(ReadText(dir / "other.txt"), "theirs");
}

// Waits until `dir` holds an entry whose name starts with `prefix`.
bool AwaitEntry(const fs::path& dir, const std::string& prefix) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    for (const auto& entry : fs::directory_iterator(dir)) {
      if (entry.path().filename().string().starts_with(prefix)) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

// Waits until process `pid` holds a file in `dir` that has no name: the
// system shows it as "DIR/#NUMBER (deleted)".
bool AwaitUnnamedFile(pid_t pid, const fs::path& dir) {
  const fs::path fds = "/proc/" + std::to_string(pid) + "/fd";
  const std::string inDir = fs::canonical(dir).string() + "/#";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    std::error_code ignored;
    for (const auto& fd : fs::directory_iterator(fds, ignored)) {
      const std::string led = fs::read_symlink(fd.path(), ignored).string();
      if (led.starts_with(inDir) && led.ends_with(" (deleted)")) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

// Watches a run: false, and the run killed, where it has not ended within
// ten seconds (it waits for something that never comes).
RunOptions EndsInTime(bool& ended) {
  RunOptions options;
  options.whileRunning = [&ended](pid_t pid, const Session&) {
    const std::string stat = "/proc/" + std::to_string(pid) + "/stat";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      // "PID (NAME) STATE ...": Z once it has ended, before it is reaped.
      const std::string fields = ReadText(stat);
      const std::size_t close = fields.rfind(')');
      if (close != std::string::npos && close + 2 < fields.size() && fields[close + 2] == 'Z') {
        ended = true;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ended = false;
    kill(pid, SIGKILL);
  };
  return options;
}

// What stands in a made name's place, made by `make` at `path`; false where
// this user cannot make it.
struct Planted {
  std::string what;
  bool (*make)(const fs::path& path);
  bool (*is)(const fs::file_status& status);
};

bool MakeFifo(const fs::path& path) { return mkfifo(path.c_str(), 0666) == 0; }
bool MakeSocket(const fs::path& path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string name = path.string();
  if (fd < 0 || name.size() >= sizeof address.sun_path) return false;
  name.copy(address.sun_path, name.size());
  const bool bound = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return bound;
}
// The null device's numbers: whatever reaches it is lost.
bool MakeDevice(const fs::path& path) { return mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; }

const Planted kPlanted[] = {
    {"a pipe", MakeFifo, [](const fs::file_status& s) { return fs::is_fifo(s); }},
    {"a socket", MakeSocket, [](const fs::file_status& s) { return fs::is_socket(s); }},
    {"a device", MakeDevice, [](const fs::file_status& s) { return fs::is_character_file(s); }},
};

// A pipe, a socket or a device in a made name's place is an existing file:
// never opened, so nothing waits for a reader and nothing is written into
// it; named and left alone, or with --force replaced by the new .lrc.
TEST(LrcCommandOnPosix, APipeOrDeviceInAMadeNamesPlaceIsAnExistingFile) {
  const std::string songLrc = EngineLrc(SongFile());
  for (const Planted& planted : kPlanted) {
    SCOPED_TRACE(planted.what);
    TempDir dir;
    WriteFile(dir / "song.kar", SongFile());
    if (!planted.make(dir / "song.lrc")) {
      std::cout << "[ SKIPPED  ] " << planted.what << ": this user cannot make one (" << std::strerror(errno) << ")\n";
      continue;
    }
    bool ended = false;
    const ToolResult kept = RunLrc(dir.path(), {"song.kar"}, EndsInTime(ended));
    EXPECT_TRUE(ended);
    EXPECT_EQ(kept.status, 1);
    EXPECT_EQ(kept.console, "verslab-lrc: song.lrc: " + std::string(lrc::messages::kAlreadyExists) + "\n");
    EXPECT_TRUE(planted.is(fs::symlink_status(dir / "song.lrc")));

    const ToolResult replaced = RunLrc(dir.path(), {"-f", "song.kar"});
    EXPECT_EQ(replaced.status, 0);
    EXPECT_EQ(replaced.console, "");
    EXPECT_EQ(Listing(dir.path()), (std::map<std::string, std::string>{{"song.kar", kSong}, {"song.lrc", songLrc}}));
  }
}

// In a folder that every user may write into (/tmp), another user's pipe
// where root's .lrc is to go: root's words never reach that user, and root
// does not wait for them to read.
TEST(LrcCommandOnPosix, AnotherUsersPipeInASharedFolderGetsNoWords) {
  if (geteuid() != 0) GTEST_SKIP() << "planting a file as another user takes root";
  TempDir dir;
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  const fs::path shared = dir / "shared";
  fs::create_directory(shared);
  ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
  WriteFile(shared / "victim.kar", SongFile());
  const pid_t planter = fork();
  ASSERT_NE(planter, -1);
  if (planter == 0) {
    const bool planted = setgid(kNobody) == 0 && setuid(kNobody) == 0 && MakeFifo(shared / "victim.lrc");
    _exit(planted ? 0 : 1);
  }
  int planterStatus = 0;
  ASSERT_EQ(waitpid(planter, &planterStatus, 0), planter);
  ASSERT_TRUE(WIFEXITED(planterStatus) && WEXITSTATUS(planterStatus) == 0) << "nobody could not plant the pipe";
  struct stat st {};
  ASSERT_EQ(lstat((shared / "victim.lrc").c_str(), &st), 0);
  ASSERT_EQ(st.st_uid, kNobody);

  bool ended = false;
  const ToolResult r = RunLrc(shared, {"victim.kar"}, EndsInTime(ended));
  EXPECT_TRUE(ended);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.console, "verslab-lrc: victim.lrc: " + std::string(lrc::messages::kAlreadyExists) + "\n");
  ASSERT_EQ(lstat((shared / "victim.lrc").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(st.st_uid, kNobody);
  EXPECT_EQ(Names(shared), (std::set<std::string>{"victim.kar", "victim.lrc"}));
}

// The look before the long read finds the name free; a file that takes it
// meanwhile is left alone and named, and nothing of the run is left.
TEST(LrcCommandOnPosix, AFileThatTakesTheNameDuringTheReadIsLeftAlone) {
  TempDir dir;
  ASSERT_EQ(mkfifo((dir / "song.kar").c_str(), 0644), 0);
  const int writer = open((dir / "song.kar").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  RunOptions options;
  bool sawNewFile = false;
  options.whileRunning = [&](pid_t pid, const Session&) {
    sawNewFile = AwaitUnnamedFile(pid, dir.path());
    WriteFile(dir / "song.lrc", BytesOf("theirs"));
    const Bytes song = SongFile();
    EXPECT_EQ(write(writer, song.data(), song.size()), static_cast<ssize_t>(song.size()));
    close(writer);
  };
  const ToolResult r = RunLrc(dir.path(), {"song.kar"}, options);
  EXPECT_TRUE(sawNewFile);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.console, "verslab-lrc: song.lrc: " + std::string(lrc::messages::kAlreadyExists) + "\n");
  std::map<std::string, std::string> after = Listing(dir.path());
  after.erase("song.kar");
  EXPECT_EQ(after, (std::map<std::string, std::string>{{"song.lrc", "theirs"}}));
}

// Where the tool cannot give an unnamed file a name (no /proc, as in some
// containers), it writes under a temporary name beside the .lrc, which it
// gives the .lrc's name without replacing what took it meanwhile, or
// replacing it with --force; nothing else is left.
TEST(LrcCommandOnPosix, WithoutUnnamedFilesATemporaryNameServesAlike) {
#ifdef VERSLAB_SANITIZED
  GTEST_SKIP() << "sanitizer runtimes read /proc, which this case hides";
#endif
  if (geteuid() != 0) GTEST_SKIP() << "hiding /proc from the tool takes root";
  const std::string hideProc = "exec unshare -m sh -c 'mount -t tmpfs none /proc && exec \"$VERSLAB\" \"$@\"' sh ";
  {
    TempDir probe;
    if (RunShell(probe.path(), "unshare -m sh -c 'mount -t tmpfs none /proc'").status != 0) {
      GTEST_SKIP() << "this system lets no process mount over /proc in a namespace of its own";
    }
  }
  const struct {
    std::string args;
    int status;
    std::string err;
    std::string lrc;
  } cases[] = {
      {"song.kar", 1, "verslab-lrc: song.lrc: " + std::string(lrc::messages::kAlreadyExists) + "\n", "theirs"},
      {"-f song.kar", 0, "", EngineLrc(SongFile())},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    TempDir dir;
    ASSERT_EQ(mkfifo((dir / "song.kar").c_str(), 0644), 0);
    const int writer = open((dir / "song.kar").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    RunOptions options;
    options.tool = LrcTool();
    bool sawTemporary = false;
    options.whileRunning = [&](pid_t, const Session&) {
      sawTemporary = AwaitEntry(dir.path(), ".verslab-lrc-");
      WriteFile(dir / "song.lrc", BytesOf("theirs"));
      const Bytes song = SongFile();
      EXPECT_EQ(write(writer, song.data(), song.size()), static_cast<ssize_t>(song.size()));
      close(writer);
    };
    const ToolResult r = RunShell(dir.path(), hideProc + c.args, options);
    EXPECT_TRUE(sawTemporary);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.console, c.err);
    std::map<std::string, std::string> after = Listing(dir.path());
    after.erase("song.kar");
    EXPECT_EQ(after, (std::map<std::string, std::string>{{"song.lrc", c.lrc}}));
  }
}

// A name longer than the host's path limit is read, and its .lrc written
// through a temporary file beside it, then replaced with --force.
TEST(LrcCommandOnPosix, NamesLongerThanTheHostsPathLimit) {
  TempDir dir;
  const DeepFolders deep(dir.path());
  deep.Inside([] { WriteFile("deep.kar", SongFile()); });
  const std::string deepKar = deep.relative() + "deep.kar";
  const std::string songLrc = EngineLrc(SongFile());
  for (const std::vector<std::string>& args : {std::vector<std::string>{deepKar}, {"-f", deepKar}}) {
    SCOPED_TRACE(args.size());
    const ToolResult r = RunLrc(dir.path(), args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.console, "");
    const std::map<std::string, std::string> expected = {{"deep.kar", kSong}, {"deep.lrc", songLrc}};
    deep.Inside([&] { EXPECT_EQ(Listing("."), expected); });
  }
  const ToolResult r = RunLrc(dir.path(), {deepKar});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.console,
            "verslab-lrc: " + deep.relative() + "deep.lrc: " + std::string(lrc::messages::kAlreadyExists) + "\n");
}

// The words' encodings: UTF-8 kept, others named or detected.
TEST(LrcCommand, WordsInEveryEncodingBecomeUtf8) {
  // "Привет, как дела? Это песня о любви." in Windows-1251, then in UTF-8.
  const std::string cp1251 =
      "\xCF\xF0\xE8\xE2\xE5\xF2, \xEA\xE0\xEA \xE4\xE5\xEB\xE0? \xDD\xF2\xEE \xEF\xE5\xF1\xED\xFF \xEE "
      "\xEB\xFE\xE1\xE2\xE8.";
  const std::string utf8 =
      "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82, \xD0\xBA\xD0\xB0\xD0\xBA \xD0\xB4\xD0\xB5\xD0\xBB\xD0\xB0? "
      "\xD0\xAD\xD1\x82\xD0\xBE \xD0\xBF\xD0\xB5\xD1\x81\xD0\xBD\xD1\x8F \xD0\xBE "
      "\xD0\xBB\xD1\x8E\xD0\xB1\xD0\xB2\xD0\xB8.";
  const auto song = [](const std::string& words) {
    return KarFile({TrackBuilder().Text("@KWords").Chunk(), TrackBuilder().Text("\\" + words).Note(60, 96).Chunk()});
  };
  struct Row {
    std::string words;
    std::vector<std::string> options;
    std::string line;  // the .lrc's line of words
  };
  const Row rows[] = {
      {utf8, {}, utf8},
      {cp1251, {"--encoding", "windows-1251"}, utf8},
      {cp1251, {"--encoding=CP1251"}, utf8},
      {"caf\xE9 \xE0 la cr\xE8me", {}, "caf\xC3\xA9 \xC3\xA0 la cr\xC3\xA8me"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    TempDir dir;
    WriteFile(dir / "song.kar", song(row.words));
    std::vector<std::string> args = row.options;
    args.insert(args.end(), {"-o", "-", "song.kar"});
    const ToolResult r = RunLrc(dir.path(), args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.console, "");
    EXPECT_NE(r.out.find("]" + row.line + "\n"), std::string::npos) << r.out;
  }
}

// Words detected in another script than Latin's, each in its encoding, the
// same on every host and build; a name given reads them as that encoding.
TEST(LrcCommand, WordsOfOtherScriptsAreDetectedOrNamed) {
  // "Привет, как дела? Это песня о любви." in Windows-1251 and KOI8-R.
  const std::string cp1251 =
      "\xCF\xF0\xE8\xE2\xE5\xF2, \xEA\xE0\xEA \xE4\xE5\xEB\xE0? \xDD\xF2\xEE \xEF\xE5\xF1\xED\xFF \xEE "
      "\xEB\xFE\xE1\xE2\xE8.";
  const std::string koi8 =
      "\xF0\xD2\xC9\xD7\xC5\xD4, \xCB\xC1\xCB \xC4\xC5\xCC\xC1? \xFC\xD4\xCF \xD0\xC5\xD3\xCE\xD1 \xCF "
      "\xCC\xC0\xC2\xD7\xC9.";
  const std::string utf8Start = "]\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82, ";
  TempDir dir;
  const auto song = [](const std::string& words) {
    return KarFile({TrackBuilder().Text("@KWords").Chunk(), TrackBuilder().Text("\\" + words).Note(60, 96).Chunk()});
  };
  WriteFile(dir / "cp1251.kar", song(cp1251));
  WriteFile(dir / "koi8.kar", song(koi8));
  WriteFile(dir / "song.kar", SongFile());

  const ToolResult batch = RunLrc(dir.path(), {"cp1251.kar", "koi8.kar", "song.kar"});
  EXPECT_EQ(batch.status, 0);
  EXPECT_EQ(batch.console, "");
  EXPECT_NE(ReadText(dir / "cp1251.lrc").find(utf8Start), std::string::npos);
  EXPECT_NE(ReadText(dir / "koi8.lrc").find(utf8Start), std::string::npos);
  EXPECT_EQ(ReadText(dir / "song.lrc"), EngineLrc(SongFile()));
  const ToolResult named = RunLrc(dir.path(), {"--encoding", "koi8-r", "-o", "-", "koi8.kar"});
  EXPECT_EQ(named.status, 0);
  EXPECT_NE(named.out.find(utf8Start), std::string::npos) << named.out;
  const std::set<std::string> left = {"cp1251.kar", "cp1251.lrc", "koi8.kar", "koi8.lrc", "song.kar", "song.lrc"};
  EXPECT_EQ(Names(dir.path()), left) << "no temporary file left";
}

// On a terminal a name's control bytes show in their display form, as
// verslab shows them; in a file or pipe they stay as they are.
TEST(LrcCommandOnPosix, NamesOnATerminalInTheirDisplayForm) {
  TempDir dir;
  const std::string name = "bad\x1b[2Jname.kar";
  RunOptions options;
  options.tool = LrcTool();
  options.errorsOnTerminal = true;
  const TerminalResult onTerminal = RunToolOnTerminal(dir.path(), {name}, options);
  EXPECT_EQ(onTerminal.status, 1);
  EXPECT_EQ(onTerminal.console, "verslab-lrc: bad^[[2Jname.kar: No such file or directory\n");
  const ToolResult elsewhere = RunLrc(dir.path(), {name});
  EXPECT_EQ(elsewhere.console, "verslab-lrc: " + name + ": No such file or directory\n");
}

// A batch that outlasts a second shows its progress on a terminal, and
// takes it away for a message and at the end.
TEST(LrcCommandOnPosix, ALongBatchOnATerminalShowsItsProgress) {
  TempDir dir;
  WriteFile(dir / "a.kar", SongFile());
  WriteFile(dir / "c.kar", OtherSong());
  ASSERT_EQ(mkfifo((dir / "b.kar").c_str(), 0644), 0);
  const int writer = open((dir / "b.kar").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  // The song arrives after a second and a half; then its end.
  std::thread late([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const Bytes song = SongFile();
    EXPECT_EQ(write(writer, song.data(), song.size()), static_cast<ssize_t>(song.size()));
    close(writer);
  });
  RunOptions options;
  options.tool = LrcTool();
  options.errorsOnTerminal = true;
  const TerminalResult r = RunToolOnTerminal(dir.path(), {"a.kar", "b.kar", "missing.kar", "c.kar"}, options);
  late.join();
  EXPECT_EQ(r.status, 1);
  const std::string blank = "\r" + std::string(std::string_view("verslab-lrc: 2 of 4 files").size(), ' ') + "\r";
  // Taken away for the message, and back after the next file.
  EXPECT_EQ(r.console, "\rverslab-lrc: 2 of 4 files" + blank +
                           "verslab-lrc: missing.kar: No such file or directory\n"
                           "\rverslab-lrc: 3 of 4 files" + blank);
  EXPECT_TRUE(fs::exists(dir / "c.lrc"));
}

// A break takes the progress line away before the process ends, so that
// the shell's prompt starts on a clean line.
TEST(LrcCommandOnPosix, ABreakTakesTheProgressLineAway) {
  TempDir dir;
  WriteFile(dir / "c.kar", OtherSong());
  ASSERT_EQ(mkfifo((dir / "a.kar").c_str(), 0644), 0);
  ASSERT_EQ(mkfifo((dir / "b.kar").c_str(), 0644), 0);
  // a.kar ends after the quiet first second, so that the line shows; b.kar
  // never comes, and the batch waits there until the break.
  const int first = open((dir / "a.kar").c_str(), O_RDWR | O_CLOEXEC);
  const int writer = open((dir / "b.kar").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(first, 0);
  ASSERT_GE(writer, 0);
  std::thread late([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    const Bytes song = SongFile();
    EXPECT_EQ(write(first, song.data(), song.size()), static_cast<ssize_t>(song.size()));
    close(first);
  });
  RunOptions options;
  options.tool = LrcTool();
  options.errorsOnTerminal = true;
  bool shown = false;
  options.whileRunning = [&](pid_t pid, const Session& session) {
    shown = AwaitText(session, "1 of 3 files");
    kill(pid, SIGINT);
  };
  const TerminalResult r = RunToolOnTerminal(dir.path(), {"a.kar", "b.kar", "c.kar"}, options);
  late.join();
  close(writer);
  EXPECT_TRUE(shown);
  EXPECT_EQ(r.signal, SIGINT);
  const std::string line = "verslab-lrc: 1 of 3 files";
  EXPECT_EQ(r.console, "\r" + line + "\r" + std::string(line.size(), ' ') + "\r");
}

// A new .lrc gets the mode any new file gets; a replaced one as well.
TEST(LrcCommandOnPosix, TheLrcHasTheModeOfANewFile) {
  const mode_t mask = umask(0);
  umask(mask);
  TempDir dir;
  WriteFile(dir / "song.kar", SongFile());
  WriteFile(dir / "song.lrc", BytesOf("old"));
  fs::permissions(dir / "song.lrc", fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_EQ(RunLrc(dir.path(), {"-f", "song.kar"}).status, 0);
  struct stat st {};
  ASSERT_EQ(stat((dir / "song.lrc").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
}

// The batch is stopped while it reads its second file, whose .lrc is begun
// by then, unnamed: the first .lrc is whole, the old second one stays,
// nothing else is left, and the tool dies of the signal, so that a shell
// stops its loop too. SIGKILL, which nothing can catch, leaves nothing
// either.
TEST(LrcCommandOnPosix, ABreakInABatchLeavesNoHalfFile) {
  // Not SIGQUIT, whose core dump an emulator reports on standard error.
  for (const int sig : {SIGINT, SIGTERM, SIGHUP, SIGKILL}) {
    SCOPED_TRACE(strsignal(sig));
    TempDir dir;
    WriteFile(dir / "a.kar", SongFile());
    WriteFile(dir / "c.kar", OtherSong());
    WriteFile(dir / "b.lrc", BytesOf("old"));
    ASSERT_EQ(mkfifo((dir / "b.kar").c_str(), 0644), 0);
    // Held open for writing, so that the tool's open does not wait for a
    // writer and the tool reaches the read, its new file made.
    const int writer = open((dir / "b.kar").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(write(writer, "MThd", 4), 4);
    RunOptions options;
    bool sawNewFile = false;
    options.whileRunning = [&](pid_t pid, const Session&) {
      // a.lrc in place first, so that the new file is b's.
      sawNewFile = AwaitEntry(dir.path(), "a.lrc") && AwaitUnnamedFile(pid, dir.path());
      kill(pid, sig);
    };
    const ToolResult r = RunLrc(dir.path(), {"-f", "a.kar", "b.kar", "c.kar"}, options);
    close(writer);
    EXPECT_TRUE(sawNewFile);
    EXPECT_EQ(r.signal, sig);
    EXPECT_EQ(r.console, "");
    std::map<std::string, std::string> after = Listing(dir.path());
    after.erase("b.kar");
    EXPECT_EQ(after, (std::map<std::string, std::string>{
                         {"a.kar", kSong}, {"a.lrc", EngineLrc(SongFile())}, {"b.lrc", "old"}, {"c.kar", kOther}}));
  }
}

// Words beyond the memory the batch may have: that file fails alone, with
// nothing of it left, and the batch goes on.
TEST(LrcCommandOnPosix, WordsBeyondMemoryFailThatFileAlone) {
#ifdef VERSLAB_SANITIZED
  GTEST_SKIP() << "sanitizer runtimes cannot start under a small data limit";
#endif
  TrackBuilder lyric;
  lyric.Text("\\Start");
  const std::string line(90, 'w');
  for (int i = 0; i < 300000; ++i) lyric.Text("/" + line);
  TempDir dir;
  WriteFile(dir / "huge.kar", KarFile({TrackBuilder().Text("@KHuge").Chunk(), lyric.Chunk()}));
  WriteFile(dir / "song.kar", SongFile());
  RunOptions options;
  // Less than the words alone, 27 MB; ample for a song.
  options.dataLimit = 24 << 20;
  const ToolResult r = RunLrc(dir.path(), {"huge.kar", "song.kar"}, options);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.console, "verslab-lrc: huge.kar: " + std::string(lrc::messages::kOutOfMemory) + "\n");
  EXPECT_FALSE(fs::exists(dir / "huge.lrc"));
  EXPECT_EQ(ReadText(dir / "song.lrc"), EngineLrc(SongFile()));
  EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"huge.kar", "song.kar", "song.lrc"}));
}

// A song whose .lrc outgrows a file system of 8 KiB.
Bytes LongSong() {
  TrackBuilder lyric;
  lyric.Text("\\Start");
  for (int i = 0; i < 1500; ++i) lyric.Note(60, 48).Text("/A line of the long song");
  return KarFile({TrackBuilder().Text("@KLong").Chunk(), lyric.Chunk()});
}

TEST(LrcCommandOnPosix, AFullDiskLeavesTheOldLrcAndNothingElse) {
  TempDir dir;
  OwnMount tiny(dir / "tiny", "size=8k");
  if (!tiny.mounted()) GTEST_SKIP() << "mounting is not allowed here";
  WriteFile(dir / "long.kar", LongSong());
  WriteFile(dir / "song.kar", SongFile());
  WriteFile(dir / "tiny" / "long.lrc", BytesOf("old"));
  ASSERT_GT(EngineLrc(LongSong()).size(), 16000u);
  // Each .lrc is beside the name of its input: through the link, the long
  // one goes to tiny/.
  fs::create_symlink("../long.kar", dir / "tiny" / "long.kar");
  const ToolResult r = RunLrc(dir.path(), {"-f", "tiny/long.kar", "song.kar"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.console, "verslab-lrc: tiny/long.lrc: No space left on device\n");
  EXPECT_EQ(Listing(dir / "tiny"), (std::map<std::string, std::string>{{"long.kar", AsText(LongSong())},
                                                                         {"long.lrc", "old"}}));
  EXPECT_EQ(ReadText(dir / "song.lrc"), EngineLrc(SongFile()));
}

}  // namespace
}  // namespace verslab::testing
