// The run over a host that keeps what happens to it: every end of a run with
// its console writes, colours, report and status in order, and the break key
// after each console write of each end.
#include "frontend/run.h"

#include <gtest/gtest.h>

#include <new>
#include <optional>
#include <string>
#include <vector>

#include "support/fixtures.h"
#include "support/kar_builder.h"
#include "support/memory_files.h"

namespace verslab::testing {
namespace {

using Events = std::vector<std::string>;

// What a host is asked to be for one run.
struct HostSetup {
  // The defaults together describe a run that succeeds, so a row names only the fields in which it
  // differs.
  std::vector<std::string> args = {"song.kar"};
  std::optional<Bytes> input = SongFile();  // none: it cannot be opened
  bool lyricCreates = true;
  // 0 leaves the reads alone: the constructor of FakeInput arranges a failure only for a number
  // above 0.
  int failingRead = 0;  // read request number n (from 1) fails with readError
  ErrorNumber readError = errors::kNone;
  std::size_t lyricCapacity = SIZE_MAX;  // then the disk is full
  ErrorNumber inputClose = errors::kNone;
  ErrorNumber lyricClose = errors::kNone;
  bool terminal = false;
  bool memoryRunsOut = false;  // at the opening of the input
  int breakAfterWrite = 0;     // the break key comes during console write n (from 1)
};

// Reads come from memory, with one failing request if the setup asks for it; the close gives a
// preset result, so it can fail after a scan that went well.
class FakeInput final : public InputFile {
 public:
  FakeInput(Bytes data, const HostSetup& setup) : data_(std::move(data)), close_(setup.inputClose) {
    if (setup.failingRead > 0) data_.FailRead(setup.failingRead, setup.readError);
  }
  ReadOutcome ReadUpTo(std::uint8_t* into, std::size_t count) override { return data_.ReadUpTo(into, count); }
  std::uint64_t RecordedSize() override { return data_.RecordedSize(); }
  ErrorNumber Close() override { return close_; }

 private:
  MemoryInput data_;
  ErrorNumber close_;
};

// The capacity limits what Write can store, while the close result is set apart from it. That
// keeps a full disk and a failing close two separate cases.
class FakeLyric final : public LyricFile {
 public:
  explicit FakeLyric(const HostSetup& setup) : disk_(setup.lyricCapacity), close_(setup.lyricClose) {}
  ErrorNumber Write(const std::uint8_t* data, std::size_t size) override { return disk_.Write(data, size); }
  ErrorNumber Close() override { return close_; }
  const Bytes& Stored() const { return disk_.Stored(); }

 private:
  MemorySink disk_;
  ErrorNumber close_;
};

// Records each call as one line of text in a single list, so that a test can compare the order
// across files, console, colours and report. The files it hands out are its own members: the
// pointers stay good as long as the host lives, and the stored lyric can be read after the run.
class FakeHost final : public Host {
 public:
  explicit FakeHost(const HostSetup& setup) : setup_(setup), lyric_(setup) {}

  std::vector<std::string> Arguments() override { return setup_.args; }
  InputFile* OpenInput(const std::string& name) override {
    // Recorded before the outcome is decided, so an opening that throws or gives null still shows
    // in the list.
    events_.push_back("open " + name);
    if (setup_.memoryRunsOut) throw std::bad_alloc();
    if (!setup_.input) return nullptr;
    // The input is built only here, from a copy of the bytes in the setup.
    input_.emplace(*setup_.input, setup_);
    return &*input_;
  }
  LyricFile* CreateLyric(const std::string& name) override {
    events_.push_back("create " + name);
    return setup_.lyricCreates ? &lyric_ : nullptr;
  }
  ConsoleTraits Console() const override { return {setup_.terminal, true}; }
  AfterWrite WriteConsole(std::span<const std::string_view> pieces) override {
    std::string text;
    // The pieces of one call become one event: the tests fix what a write shows, not how it was
    // cut up.
    for (const std::string_view piece : pieces) text += piece;
    events_.push_back("console " + text);
    ++writes_;
    // The count has already gone up, so the first write is number 1 and a setting of 0 never
    // matches. The equality also makes the break come once: the later "^C" write has a higher
    // number and goes on normally.
    return writes_ == setup_.breakAfterWrite ? AfterWrite::kBreakKey : AfterWrite::kGoOn;
  }
  void SetForeground(std::uint8_t n) override { events_.push_back("colour " + std::to_string(n)); }
  void RestoreColour() override { events_.push_back("restore"); }
  void DropTypedAhead() override { events_.push_back("drop"); }
  void WriteReport(std::string_view line) override { events_.push_back("report " + std::string(line)); }
  // Returns to the caller, unlike a real end of a process, so the tests can look at the events and
  // at the result of Run.
  void EndProcess(int status) override { events_.push_back("end " + std::to_string(status)); }

  const Events& Happened() const { return events_; }
  std::string Lyric() const { return AsText(lyric_.Stored()); }

 private:
  HostSetup setup_;
  std::optional<FakeInput> input_;
  FakeLyric lyric_;
  Events events_;
  int writes_ = 0;
};

// The colour changes sit between the writes, so the warning line takes two writes: " WARNING: " in
// colour 12 and the rest of it in colour 7.
const Events kUsageScreen = {
    "console \r\n",
    "colour 15",
    "console  VERSLAB, \r\n",
    "console  program to rip lyric (.TXT) from karaoke (.KAR) files.\r\n",
    "colour 7",
    "console \r\n",
    "console  Use:      VERSLAB.EXE filename.KAR\r\n",
    "console \r\n",
    "console  Example:  verslab.exe abba.kar\r\n",
    "console            verslab.exe queen.kar\r\n",
    "console \r\n",
    "colour 12",
    "console  WARNING: ",
    "colour 7",
    "console filename.TXT will automaticly rewrited !!!\r\n",
    "console \r\n",
    "console  For more details please read documentation VERSLAB.TXT !\r\n",
};

Events Concat(Events first, const Events& then) {
  first.insert(first.end(), then.begin(), then.end());
  return first;
}

const Events kPleaseWaitWrites = {"console \r\n", "console Please wait !\r\n"};
// The usage screen, a wrong extension and a file that cannot be opened or created all end with
// status 0, just like a success.
const Events kStop0 = {"restore", "end 0"};

// A lyric that fills more than one 128-byte block.
Bytes LongLyricFile() { return KarFile({TrackBuilder().TextInPieces("\\" + std::string(200, 'a')).Chunk()}); }

struct Row {
  const char* name;
  HostSetup setup;
  Events events;
};

// Every end of a run that writes the console, in order.
std::vector<Row> Ends() {
  // Each list is the full record of its run, so a missing event shows as well as an extra one. The
  // wrong extension, for example, has no "open" event: the name is refused before any file is
  // touched.
  std::vector<Row> rows;
  rows.push_back({"no parameter", {.args = {}}, Concat(kUsageScreen, kStop0)});
  rows.push_back({"arguments of blanks only", {.args = {" ", "\t"}}, Concat(kUsageScreen, kStop0)});
  rows.push_back({"wrong extension",
                  {.args = {"song.mid"}},
                  Concat(kPleaseWaitWrites,
                         {"console \r\n", "console  Please use .KAR extension !!!\r\n", "console \r\n", "restore",
                          "end 0"})});
  rows.push_back({"input cannot be opened",
                  {.input = std::nullopt},
                  Concat(kPleaseWaitWrites, {"open song.kar", "console Can't open file song.kar for read. \r\n",
                                             "restore", "end 0"})});
  rows.push_back({"lyric file cannot be created",
                  {.lyricCreates = false},
                  Concat(kPleaseWaitWrites, {"open song.kar", "create song.txt",
                                             "console Can't open file song.txt for write. \r\n", "restore",
                                             "end 0"})});
  rows.push_back({"success",
                  {},
                  Concat(kPleaseWaitWrites, {"open song.kar", "create song.txt",
                                             "console song.txt file was created\r\n", "restore", "end 0"})});
  // The file is opened under its real bytes and only the message has the display form, here ^A for
  // the byte 1. The literal is split because "\x01b" would be read as one longer hex escape.
  rows.push_back({"a name on a terminal in its display form",
                  {.args = {"a\x01" "b.kar"}, .input = std::nullopt, .terminal = true},
                  Concat(kPleaseWaitWrites, {"open a\x01" "b.kar", "console Can't open file a^Ab.kar for read. \r\n",
                                             "restore", "end 0"})});
  rows.push_back({"a bidirectional control in a name on a terminal",
                  {.args = {"evil\xe2\x80\xaerak.kar"}, .input = std::nullopt, .terminal = true},
                  Concat(kPleaseWaitWrites, {"open evil\xe2\x80\xaerak.kar",
                                             "console Can't open file evil<202E>rak.kar for read. \r\n", "restore",
                                             "end 0"})});
  return rows;
}

// A failed step of each kind: the report, after what was shown, and its
// number as the status.
std::vector<Row> Failures() {
  // Both files are open before the first block is read, so even an empty input leaves a "create"
  // event.
  const Events opened = Concat(kPleaseWaitWrites, {"open song.kar", "create song.txt"});
  // The colour is restored before the report, and the report goes out by WriteReport, not as a
  // console write. Its number has three digits while the status is the plain value: "006" in the
  // text, 6 at the end.
  const auto failed = [&](const std::string& report, int status) {
    return Concat(opened, {"restore", "report " + report, "end " + std::to_string(status)});
  };
  // The two full-disk rows differ in when the lyric is first written out. The 200 letters overflow
  // a 128-byte block during the scan and stop at 0002:0002; the song's lyric meets the disk only
  // at the close, 0003:0003. The last row cannot use `failed`, since memory runs out before the
  // lyric file is created.
  return {
      {"an empty input", {.input = Bytes{}}, failed("Runtime error 100 at 0001:0002.\r\n", 100)},
      {"a failed block read", {.failingRead = 1, .readError = 161}, failed("Runtime error 161 at 0001:0002.\r\n", 161)},
      {"a full disk during the scan",
       {.input = LongLyricFile(), .lyricCapacity = 0},
       failed("Runtime error 101 at 0002:0002.\r\n", 101)},
      {"a full disk at the close", {.lyricCapacity = 0}, failed("Runtime error 101 at 0003:0003.\r\n", 101)},
      {"the input's close", {.inputClose = 6}, failed("Runtime error 006 at 0003:0002.\r\n", 6)},
      {"the lyric file's close", {.lyricClose = 5}, failed("Runtime error 005 at 0003:0003.\r\n", 5)},
      {"no memory for a name",
       {.memoryRunsOut = true},
       Concat(kPleaseWaitWrites,
              {"open song.kar", "restore", "report Runtime error 203 at 0003:0001.\r\n", "end 203"})},
  };
}

TEST(Run, EveryEndInItsOrder) {
  for (const Row& row : Ends()) {
    FakeHost host(row.setup);
    verslab::Run(host);
    EXPECT_EQ(host.Happened(), row.events) << row.name;
  }
}

TEST(Run, AFailedStepOfEachKindEndsWithItsReport) {
  for (const Row& row : Failures()) {
    FakeHost host(row.setup);
    verslab::Run(host);
    EXPECT_EQ(host.Happened(), row.events) << row.name;
  }
}

TEST(Run, TheLyricFileIsWholeOnSuccessAndKeepsItsBlocksOnAFailure) {
  FakeHost song({});
  verslab::Run(song);
  EXPECT_EQ(song.Lyric(), kSongLyric);
  FakeHost closing({.lyricClose = 5});
  verslab::Run(closing);
  EXPECT_EQ(closing.Lyric(), kSongLyric) << "every byte reached the disk before the close failed";
  // Room for exactly one block: of the 200 letters the first 128 are stored, the write of the rest
  // is refused, and what was stored stays.
  FakeHost full({.input = LongLyricFile(), .lyricCapacity = 128});
  verslab::Run(full);
  EXPECT_EQ(full.Lyric(), std::string(128, 'a'));
}

// The lyric track, for a host whose end returns: the track of the latest
// backslash once the scan ran to its end, whatever the closes gave.
TEST(Run, SaysTheLyricTrackOfAScanThatRanToItsEnd) {
  // Neither track has a backslash, so the answer is 0, which is free to mean "none" because tracks
  // count from 1.
  const Bytes noMarks = KarFile({TrackBuilder().Text("@KTest").Chunk(), TrackBuilder().Text("Hello").Chunk()});
  // Backslashes in tracks 1 and 3 with an empty track between them: the later one wins, and the
  // empty track still counts, giving 3.
  const Bytes third = KarFile({TrackBuilder().Text("\\A").Chunk(), TrackBuilder().Chunk(),
                               TrackBuilder().Text("\\B").Chunk()});
  const struct {
    std::string what;
    HostSetup setup;
    std::uint16_t lyricTrack;
  } cases[] = {
      {"the song's second track", {}, 2},
      {"the latest backslash's", {.input = third}, 3},
      {"no backslash", {.input = noMarks}, 0},
      {"a failed close after the scan", {.lyricClose = 5}, 2},
      {"a scan that failed", {.failingRead = 1, .readError = 161}, 0},
      {"no input", {.input = std::nullopt}, 0},
  };
  for (const auto& c : cases) {
    FakeHost host(c.setup);
    EXPECT_EQ(verslab::Run(host).lyricTrack, c.lyricTrack) << c.what;
  }
}

// The break key during any console write: the run stops after that write,
// drops the keys typed ahead and shows "^C" before the colour comes back,
// with status 255.
TEST(Run, TheBreakKeyIsActedOnAfterEachConsoleWrite) {
  // Runs every row again once for each of its console writes, with the break key during that
  // write.
  for (const Row& row : Ends()) {
    int write = 0;
    for (std::size_t i = 0; i < row.events.size(); ++i) {
      if (!row.events[i].starts_with("console ")) continue;
      // Counts console events only, to match the host's own count. In the success row they stand
      // at positions 0, 1 and 4 and are writes 1, 2 and 3.
      ++write;
      // Each break position needs its own setup and a new host, as events and write count add up
      // within a host.
      HostSetup setup = row.setup;
      setup.breakAfterWrite = write;
      FakeHost host(setup);
      verslab::Run(host);
      // The events up to and including the interrupted write. A break during write 2 of the
      // success row keeps two events, so no file is opened; one during write 3 keeps all five up
      // to the message.
      const Events shown(row.events.begin(), row.events.begin() + static_cast<std::ptrdiff_t>(i) + 1);
      EXPECT_EQ(host.Happened(), Concat(shown, {"drop", "console ^C\r\n", "restore", "end 255"}))
          << row.name << ", break during write " << write;
    }
  }
}

TEST(Run, ABreakDuringTheExtractionLeavesTheLyricFileWhole) {
  // The last write is the completion message, after both closes.
  FakeHost host({.breakAfterWrite = 3});
  verslab::Run(host);
  EXPECT_EQ(host.Lyric(), kSongLyric);
  // Status 255 therefore does not mean that the lyric file is incomplete.
  EXPECT_EQ(host.Happened().back(), "end 255");
}

}  // namespace
}  // namespace verslab::testing
