// The whole tool in real shells and pipelines: statuses that survive a
// closed or full standard output, Ctrl-C in a loop, nohup and background
// jobs, names that would act on the terminal, two runs on one lyric file.
#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/fixtures.h"
#include "support/kar_builder.h"
#include "support/tool_run.h"

namespace verslab::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A song padded to one whole block, as a pipe must deliver it.
Bytes SongBlock() {
  Bytes song = SongFile();
  // The added zeros must not change the lyric: the tests that feed this block still expect exactly
  // kSongLyric.
  song.resize(64000, 0);
  return song;
}

// Writes `bytes` into a FIFO once a reader has it open; fails instead of
// waiting for ever when the run is gone.
void FeedFifo(const fs::path& fifo, const Bytes& bytes) {
  const auto deadline = Clock::now() + std::chrono::seconds(5);
  int fd;
  // Opening a FIFO for writing without blocking fails with ENXIO while it has no reader. That
  // makes the wait a loop with a deadline; a blocking open would hang if the run had ended.
  while ((fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK)) < 0) {
    ASSERT_EQ(errno, ENXIO);
    ASSERT_LT(Clock::now(), deadline) << "no run reads the pipe";
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // Back to blocking, so that the single write below delivers all the bytes even when the pipe
  // cannot take them at once.
  fcntl(fd, F_SETFL, 0);
  ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  close(fd);
}

const std::string kReport100 = "Runtime error 100 at 0001:0002.\r\n";

TEST(Pipelines, AReportThatCannotBeWrittenKeepsItsStatus) {
  struct Row {
    const char* name;
    std::string script;
    std::string out;
  };
  // In the first row the sleep lets `true` exit first, so the report meets a pipe without a
  // reader. In the second the log already holds 50 bytes and the limit is 60, so only 10 of the
  // report's 33 bytes fit. Both must still end with 100, the report's own number.
  const Row rows[] = {
      {"the reader of standard output has gone",
       "(sleep 0.3; exec \"$VERSLAB\" bad.kar) | true; echo \"status=${PIPESTATUS[0]}\"", "status=100\n"},
      {"standard output past the file size limit",
       "printf %050d 0 > so.log; prlimit --fsize=60 \"$VERSLAB\" bad.kar >> so.log; echo \"status=$?\"; "
       "wc -c < so.log",
       "status=100\n60\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    WriteFile(dir / "bad.kar", {});
    const ToolResult r = RunShell(dir.path(), row.script);
    // This is the status of the shell script; the tool's own status is printed into r.out.
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, row.out);
  }
}

TEST(Pipelines, ASignalWhileTheReportWaitsOnAFullPipe) {
  struct Row {
    int signal;
    int status;        // or -1, with the signal that ended it
    int killedBy;
  };
  // Termination and hangup end the waiting run with 255. SIGINT must kill it as a signal, so that
  // a calling shell can see it. SIGQUIT serves as the break key and does not cut the report short:
  // the run keeps the report's status 100.
  const Row rows[] = {{SIGTERM, 255, 0}, {SIGHUP, 255, 0}, {SIGINT, -1, SIGINT}, {SIGQUIT, 100, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(strsignal(row.signal));
    TempDir dir;
    WriteFile(dir / "bad.kar", {});
    int pipeFds[2];
    // Close-on-exec keeps both original ends out of the tool, which gets only the copy made below.
    ASSERT_EQ(pipe2(pipeFds, O_CLOEXEC), 0);
    // Fill the pipe, so that the report's write has to wait.
    fcntl(pipeFds[1], F_SETFL, O_NONBLOCK);
    const std::string filler(4096, 'f');
    std::size_t filled = 0;
    // Ends at the first write that would block. With Linux's usual capacity of 65536 bytes that is
    // after 16 pieces.
    for (ssize_t put; (put = write(pipeFds[1], filler.data(), filler.size())) > 0;) filled += static_cast<std::size_t>(put);
    // The non-blocking flag belongs to the open pipe end and is shared by its duplicates. Left on,
    // it would make the tool's write fail at once instead of waiting.
    fcntl(pipeFds[1], F_SETFL, 0);
    // The child's copy must survive exec.
    const int childOut = dup(pipeFds[1]);
    RunOptions how;
    how.stdoutFd = childOut;
    std::string drained;
    how.whileRunning = [&](pid_t pid, const Session& session) {
      ASSERT_TRUE(AwaitText(session, "Please wait !"));
      std::this_thread::sleep_for(std::chrono::milliseconds(200));  // into the report's write
      // The script starts the tool with exec, so the shell's process id is now the tool's.
      kill(pid, row.signal);
      if (row.signal == SIGQUIT) {
        // The break key waits for the report: let it through.
        fcntl(pipeFds[0], F_SETFL, O_NONBLOCK);
        char buffer[4096];
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        // The filler comes out first, then the 33 bytes of the report. The deadline ends the loop
        // if the report never arrives.
        while (drained.size() < filled + 33 && Clock::now() < deadline) {
          const ssize_t got = read(pipeFds[0], buffer, sizeof buffer);
          if (got > 0) {
            drained.append(buffer, static_cast<std::size_t>(got));
          } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
          }
        }
      }
    };
    const ToolResult r = RunShell(dir.path(), "exec \"$VERSLAB\" bad.kar", how);
    close(childOut);
    close(pipeFds[0]);
    close(pipeFds[1]);
    EXPECT_EQ(r.status, row.status);
    EXPECT_EQ(r.signal, row.killedBy) << "no core dump, no death by another signal";
    if (row.signal == SIGQUIT) {
      ASSERT_GE(drained.size(), filled);
      EXPECT_EQ(drained.substr(filled), kReport100);
      EXPECT_EQ(r.console, kPleaseWait) << "the break key shows after a console write only";
    }
  }
}

TEST(Shells, OneCtrlCStopsALoopOfRuns) {
  TempDir dir;
  // Nobody writes to these FIFOs, so the first run waits on its input until Ctrl-C comes.
  for (const char* name : {"a.kar", "b.kar", "c.kar"}) ASSERT_EQ(mkfifo((dir / name).c_str(), 0644), 0);
  RunOptions how;
  how.whileRunning = [&](pid_t, const Session& session) {
    ASSERT_TRUE(AwaitText(session, "Please wait !"));
    session.type("\x03");  // the line discipline sends SIGINT to the job
  };
  const ToolResult r = RunShell(
      dir.path(), "for f in a.kar b.kar c.kar; do \"$VERSLAB\" \"$f\"; echo \"after $f\"; done; echo loop-ended", how,
      true);
  // Bash leaves the loop only if the child really died of SIGINT. If the tool caught the signal
  // and exited with a status, the shell would take it as handled and start the next run.
  EXPECT_EQ(r.signal, SIGINT) << "the shell stopped by SIGINT";
  EXPECT_EQ(r.console.find("after a.kar"), std::string::npos) << r.console;
  EXPECT_EQ(r.console.find("loop-ended"), std::string::npos) << r.console;
}

TEST(Shells, SignalsInheritedAsIgnoredStayIgnored) {
  // An empty trap makes the shell ignore the signal, and an ignored signal stays ignored across
  // exec. The tool must not install its own handler over that.
  for (const char* trap : {"HUP", "INT", "QUIT"}) {
    SCOPED_TRACE(trap);
    TempDir dir;
    ASSERT_EQ(mkfifo((dir / "pipe.kar").c_str(), 0644), 0);
    RunOptions how;
    how.whileRunning = [&](pid_t pid, const Session& session) {
      ASSERT_TRUE(AwaitText(session, "Please wait !"));
      kill(pid, std::string(trap) == "HUP" ? SIGHUP : std::string(trap) == "INT" ? SIGINT : SIGQUIT);
      // Gives the signal time to act before the song arrives. If it were not ignored, the exact
      // console text and status 0 below would not come out.
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      FeedFifo(dir / "pipe.kar", SongBlock());
    };
    // As nohup and a non-interactive shell's background job start a run.
    const ToolResult r = RunShell(dir.path(), std::string("trap '' ") + trap + "; exec \"$VERSLAB\" pipe.kar", how);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.console, kPleaseWait + "pipe.txt file was created\r\n");
    EXPECT_EQ(ReadText(dir / "pipe.txt"), kSongLyric);
  }
}

TEST(Shells, TheBreakKeyInABackgroundJobEndsIt) {
  TempDir dir;
  ASSERT_EQ(mkfifo((dir / "pipe.kar").c_str(), 0644), 0);
  RunOptions how;
  // The process id passed in is not used: the tool runs here as a child of the shell, and its id
  // is read from the "pid=" line.
  how.whileRunning = [&](pid_t, const Session& session) {
    ASSERT_TRUE(AwaitText(session, "Please wait !"));
    const std::string shown = session.console();
    std::smatch m;
    ASSERT_TRUE(std::regex_search(shown, m, std::regex("pid=([0-9]+)"))) << shown;
    kill(std::stoi(m[1]), SIGQUIT);
    // The run is still waiting for its input. The break key does not end that wait: the song is
    // read and the lyric written whole, and then the run shows ^C and ends with 255.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    FeedFifo(dir / "pipe.kar", SongBlock());
  };
  // With job control the job has a process group of its own, not the
  // terminal's foreground one.
  const ToolResult r =
      RunShell(dir.path(), "set -m; \"$VERSLAB\" pipe.kar & echo \"pid=$!\"; wait $!; echo \"status=$?\"", how, true);
  EXPECT_NE(r.console.find("^C"), std::string::npos) << r.console;
  EXPECT_NE(r.console.find("status=255"), std::string::npos) << r.console;
  EXPECT_EQ(ReadText(dir / "pipe.txt"), kSongLyric);
}

TEST(Terminal, NamesShowInTheirDisplayForm) {
  struct Row {
    const char* name;
    std::string input;   // made as a song when `exists`
    bool exists;
    std::string locale;
    std::string shownLine;
  };
  // The two C1 rows start with the same bytes, C2 9B. In the C locale they are two characters, and
  // only 9B is replaced; in C.UTF-8 they are one control character and <9B> stands for both.
  const Row rows[] = {
      {"escape sequences", "\x1b]2;owned\x07\x1b[2J.kar", false, "C",
       "Can't open file ^[]2;owned^G^[[2J.kar for read. \r\n"},
      {"DEL and C0", "a\x7f\x01\x1f.kar", false, "C", "Can't open file a^?^A^_.kar for read. \r\n"},
      {"C1 byte in a single-byte locale", "\xc2\x9b" "2J.kar", false, "C",
       "Can't open file \xc2<9B>2J.kar for read. \r\n"},
      {"C1 character in a UTF-8 locale", "\xc2\x9b" "2J \xc3\xa9.kar", false, "C.UTF-8",
       "Can't open file <9B>2J \xc3\xa9.kar for read. \r\n"},
      {"the lyric name of a run that succeeds", "x\x1b[2J.kar", true, "C", "x^[[2J.txt file was created\r\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    if (row.exists) WriteFile(dir / row.input, SongFile());
    RunOptions options;
    options.env = {"LC_ALL=" + row.locale};
    const TerminalResult r = RunToolOnTerminal(dir.path(), {row.input}, options);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.console, kPleaseWait + row.shownLine);
    if (row.exists) {
      // Only the message is changed: the lyric file on disk keeps the raw bytes of the name, with
      // the last three characters replaced by "txt".
      EXPECT_EQ(ReadText(dir / (row.input.substr(0, row.input.size() - 3) + "txt")), kSongLyric);
    }
  }
}

TEST(Terminal, ARedirectedConsoleGetsTheNameUnchanged) {
  TempDir dir;
  // Holds an escape sequence and a C1 byte, both of which would be replaced on a terminal.
  const std::string name = "\x1b[2J\x9b.kar";
  const ToolResult r = RunTool(dir.path(), {name});
  EXPECT_EQ(r.console, kPleaseWait + "Can't open file " + name + " for read. \r\n");
}

TEST(Terminal, NoColourCodesWhereTheTerminalCannotShowThem) {
  for (const bool unset : {false, true}) {
    SCOPED_TRACE(unset ? "TERM unset" : "TERM=dumb");
    TempDir dir;
    RunOptions options;
    if (unset) {
      options.unsetEnv = {"TERM"};
    } else {
      options.env = {"TERM=dumb"};
    }
    // Without arguments the run shows the usage screen, which changes colour several times.
    const TerminalResult r = RunToolOnTerminal(dir.path(), {}, options);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.console.find('\x1b'), std::string::npos) << r.console;
    // The warning is written in two colours, so the line is unbroken only if nothing was sent
    // between its two parts.
    EXPECT_NE(r.console.find(" WARNING: filename.TXT will automaticly rewrited !!!\r\n"), std::string::npos);
  }
}

// A lyric of `lines` lines of `c`, big enough that two runs overlap, in one
// chunk: below 65536 bytes, as the scanner reads the low 16 bits of a
// chunk's length.
Bytes BigSong(char c, int lines) {
  TrackBuilder t;
  t.Text("\\");
  for (int i = 0; i < lines; ++i) t.Text(std::string(90, c) + "/");
  const Bytes chunk = t.Chunk();
  // The 8 bytes are the chunk's type and length fields, which the length does not count. The
  // largest song here has 680 lines of 91 characters, 61880 bytes of text, which leaves 3655 bytes
  // for the event headers.
  if (chunk.size() - 8 > 0xFFFF) throw std::length_error("a chunk longer than the scanner reads");
  return KarFile({chunk});
}

TEST(ConcurrentRuns, TwoRunsOnOneLyricFileLeaveOneWholeLyric) {
  TempDir dir;
  WriteFile(dir / "song.kar", BigSong('a', 680));
  // The names differ only in the case of the extension, so both runs write song.txt. This song is
  // half as long as the other: a tail left over from the longer lyric would show as a mix.
  WriteFile(dir / "song.KAR", BigSong('b', 340));
  // Each song is first run alone to get the lyric that it should leave.
  ASSERT_EQ(RunTool(dir.path(), {"song.kar"}).status, 0);
  const std::string lyricA = ReadText(dir / "song.txt");
  ASSERT_EQ(RunTool(dir.path(), {"song.KAR"}).status, 0);
  const std::string lyricB = ReadText(dir / "song.txt");
  constexpr int kTrials = 12;
  // How the two runs overlap depends on timing, so the race is repeated.
  for (int trial = 0; trial < kTrials; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    ToolResult first, second;
    std::thread a([&] { first = RunTool(dir.path(), {"song.kar"}); });
    std::thread b([&] { second = RunTool(dir.path(), {"song.KAR"}); });
    a.join();
    b.join();
    EXPECT_EQ(first.status, 0);
    EXPECT_EQ(second.status, 0);
    const std::string left = ReadText(dir / "song.txt");
    // Either run may come last, but the file must be the work of one of them.
    EXPECT_TRUE(left == lyricA || left == lyricB) << "a mix of " << left.size() << " bytes";
  }
}

TEST(SameFile, ANameThatLeadsToTheInputIsNeverOpenedForWriting) {
  for (const bool hard : {false, true}) {
    SCOPED_TRACE(hard ? "hard link" : "symbolic link");
    TempDir dir;
    WriteFile(dir / "song.kar", SongFile());
    if (hard) {
      fs::create_hard_link(dir / "song.kar", dir / "song.txt");
    } else {
      fs::create_symlink("song.kar", dir / "song.txt");
    }
    // Set up after the song is written, so that this write is not counted. The watch follows the
    // file itself and not its name, so an opening through either link is seen too.
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, (dir / "song.kar").c_str(), IN_CLOSE_WRITE | IN_MODIFY | IN_OPEN), 0);
    const ToolResult r = RunTool(dir.path(), {"song.kar"});
    // The refusal reads like any lyric file that cannot be created.
    EXPECT_EQ(r.console, kPleaseWait + "Can't open file song.txt for write. \r\n");
    alignas(inotify_event) char buffer[4096];
    int opens = 0;
    // The run is over and its events are queued, so the non-blocking read fails once the queue is
    // empty and the loop ends.
    for (ssize_t got; (got = read(watch, buffer, sizeof buffer)) > 0;) {
      for (char* p = buffer; p < buffer + got;) {
        const auto* event = reinterpret_cast<inotify_event*>(p);
        EXPECT_EQ(event->mask & (IN_CLOSE_WRITE | IN_MODIFY), 0u) << "opened for writing";
        if (event->mask & IN_OPEN) ++opens;
        // Events vary in length: a fixed header, then `len` bytes of name.
        p += sizeof(inotify_event) + event->len;
      }
    }
    close(watch);
    EXPECT_EQ(opens, 1) << "opened once, to be read";
    EXPECT_EQ(ReadFile(dir / "song.kar"), SongFile());
  }
}

TEST(LyricFile, OnlyAFileThatIsNotEmptyIsTruncated) {
  // Tracing may be forbidden, for example in a container; the test is then skipped, not failed.
  if (system("strace -o /dev/null true >/dev/null 2>&1") != 0) GTEST_SKIP() << "strace cannot trace here";
  for (const bool existing : {false, true}) {
    SCOPED_TRACE(existing ? "an old lyric file" : "a new lyric file");
    TempDir dir;
    WriteFile(dir / "song.kar", SongFile());
    if (existing) WriteFile(dir / "song.txt", Bytes(500, 'o'));
    // The slash makes the name a pattern, so ftruncate64 is traced as well. strace passes on the
    // status of the tool, which the shell prints.
    const ToolResult r =
        RunShell(dir.path(), "strace -f -e trace=/ftruncate -o trace.log \"$VERSLAB\" song.kar; echo \"status=$?\"");
    EXPECT_EQ(r.out, "status=0\n");
    // With an old file of 500 letters in place, this also shows that nothing of it is left.
    EXPECT_EQ(ReadText(dir / "song.txt"), kSongLyric);
    // ftruncate64 on 32-bit hosts.
    EXPECT_EQ(ReadText(dir / "trace.log").find("ftruncate") != std::string::npos, existing)
        << ReadText(dir / "trace.log");
  }
}

}  // namespace
}  // namespace verslab::testing
