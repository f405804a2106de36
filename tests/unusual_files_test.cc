// The whole tool on what users' disks hold besides plain files: pipes,
// devices, links, huge sparse files, awkward names, full and read-only
// file systems, size limits. Every run ends as documented and no input is
// ever changed.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>

#include "support/fixtures.h"
#include "support/kar_builder.h"
#include "support/own_mount.h"
#include "support/tool_run.h"

namespace verslab::testing {
namespace {

namespace fs = std::filesystem;

// A lyric of `size` bytes, in one line.
Bytes LongSong(std::size_t size) {
  TrackBuilder t;
  t.Text("\\");
  for (std::size_t done = 0; done < size; done += 100) t.Text(std::string(std::min<std::size_t>(100, size - done), 'q'));
  return KarFile({t.Chunk()});
}

struct Name {
  std::string input, output;
};

// A run on a song named `n.input`, from the directory that holds its path.
void ExpectExtracted(const Name& n) {
  SCOPED_TRACE(n.input);
  TempDir dir;
  fs::create_directories((dir / n.input).parent_path());
  WriteFile(dir / n.input, SongFile());
  const Snapshot before(dir / n.input);
  const ToolResult r = RunTool(dir.path(), {n.input});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.console, kPleaseWait + n.output + " file was created\r\n");
  EXPECT_EQ(ReadText(dir / n.output), kSongLyric);
  EXPECT_TRUE(Snapshot(dir / n.input) == before);
}

// AnyHost: every host runs it.
TEST(AnyHostSpecialFiles, AwkwardNames) {
  // A path of 1000 characters: five directories and a name.
  std::string thousand;
  for (char c = 'a'; c < 'f'; ++c) thousand += std::string(190, c) + "/";
  thousand += std::string(1000 - thousand.size() - 4, 'n') + ".kar";
  // Other scripts: bytes to this host, characters to Windows; the console
  // shows the same bytes on both.
  const std::string scripts = "caf\xC3\xA9 \xD0\x9F\xD0\xB5\xD1\x81\xD0\xBD\xD1\x8F \xE6\xAD\x8C \xF0\x9F\x8E\xB5.";
  const Name names[] = {
      {"with blanks .kar", "with blanks .txt"},
      {"-leading-dash.kar", "-leading-dash.txt"},
      {"--.kar", "--.txt"},
      {scripts + "kar", scripts + "txt"},
      {thousand, thousand.substr(0, thousand.size() - 3) + "txt"},
  };
  ASSERT_EQ(thousand.size(), 1000u);
  for (const Name& n : names) ExpectExtracted(n);
}

// A quotation mark and a line end are no characters of a Windows name, and
// bytes that are no UTF-8 never come from a Windows command line.
TEST(SpecialFiles, NamesOnlyPosixHolds) {
  const Name names[] = {
      {"quo\"te's.kar", "quo\"te's.txt"},
      {"new\nline.kar", "new\nline.txt"},
      {"caf\xE9-\xFF\xFE.KAR", "caf\xE9-\xFF\xFE.txt"},
  };
  for (const Name& n : names) ExpectExtracted(n);
}

TEST(AnyHostSpecialFiles, LinksDevicesAndSparseFiles) {
  struct Kind {
    const char* name;
    std::function<void(const TempDir&)> setup;  // makes in.kar
    int status;
    std::string lyric;
  };
  const Kind kinds[] = {
      {"a link to a song",
       [](const TempDir& d) {
         WriteFile(d / "real.kar", SongFile());
         fs::create_symlink("real.kar", d / "in.kar");
       },
       0, kSongLyric},
      {"a read-only song",
       [](const TempDir& d) {
         WriteFile(d / "in.kar", SongFile());
         fs::permissions(d / "in.kar", fs::perms::owner_read);
       },
       0, kSongLyric},
      // A device has no size: the reader wants a whole block and gets zeros,
      // which read as a header with no tracks.
      {"a link to /dev/zero", [](const TempDir& d) { fs::create_symlink("/dev/zero", d / "in.kar"); }, 0,
       kTrailerBlock},
      {"a link to /dev/null", [](const TempDir& d) { fs::create_symlink("/dev/null", d / "in.kar"); }, 100,
       ""},
      {"5 GiB of nothing",
       [](const TempDir& d) {
         WriteFile(d / "in.kar", {});
         fs::resize_file(d / "in.kar", 5ull << 30);
       },
       0, kTrailerBlock},
  };
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.name);
    TempDir dir;
    k.setup(dir);
    const ToolResult r = RunTool(dir.path(), {"in.kar"});
    EXPECT_EQ(r.status, k.status);
    if (k.status == 0) {
      EXPECT_EQ(r.console, kPleaseWait + "in.txt file was created\r\n");
      EXPECT_EQ(r.out, "");
    } else {
      EXPECT_EQ(r.out, "Runtime error 100 at 0001:0002.\r\n");
    }
    EXPECT_EQ(ReadText(dir / "in.txt"), k.lyric);
  }
}

TEST(AnyHostSpecialFiles, APipeWithLessThanABlockEndsWith100) {
  TempDir dir;
  ASSERT_EQ(mkfifo((dir / "pipe.kar").c_str(), 0644), 0);
  RunOptions options;
  options.whileRunning = [&](pid_t, const Session&) {
    const int fd = open((dir / "pipe.kar").c_str(), O_WRONLY);
    const Bytes song = SongFile();
    EXPECT_EQ(write(fd, song.data(), song.size()), static_cast<ssize_t>(song.size()));
    close(fd);
  };
  const ToolResult r = RunTool(dir.path(), {"pipe.kar"}, options);
  EXPECT_EQ(r.status, 100);
  EXPECT_EQ(ReadText(dir / "pipe.txt"), "");
}

TEST(SpecialFiles, AFileSizeLimitKeepsTheCompleteBlocks) {
  TempDir dir;
  WriteFile(dir / "song.kar", LongSong(5000));
  const Snapshot before(dir / "song.kar");
  RunOptions options;
  options.fileSizeLimit = 1000;
  const ToolResult r = RunTool(dir.path(), {"song.kar"}, options);
  EXPECT_EQ(r.status, 101);
  EXPECT_EQ(r.out, "Runtime error 101 at 0002:0002.\r\n");
  // 1000 bytes fit: seven blocks whole, the eighth cut by the limit.
  EXPECT_EQ(ReadText(dir / "song.txt"), std::string(1000, 'q'));
  EXPECT_TRUE(Snapshot(dir / "song.kar") == before);
}

TEST(SpecialFiles, ClosedStandardStreamsTakeNoFileOfTheRun) {
  TempDir dir;
  WriteFile(dir / "e.kar", {});
  RunOptions options;
  options.closedStreams = true;
  const ToolResult r = RunTool(dir.path(), {"e.kar"}, options);
  EXPECT_EQ(r.status, 100);
  EXPECT_EQ(ReadText(dir / "e.txt"), "") << "the failure report went into the lyric file";
  EXPECT_EQ(ReadText(dir / "e.kar"), "");
}

TEST(AnyHostSpecialFiles, AFullFileSystemKeepsTheCompleteBlocks) {
  TempDir dir;
  OwnMount tiny(dir / "tiny", "size=8k");
  if (!tiny.mounted()) GTEST_SKIP() << "mounting is not allowed here";
  WriteFile(dir / "song.kar", LongSong(20000));
  fs::create_symlink(dir / "tiny" / "song.txt", dir / "song.txt");
  const ToolResult r = RunTool(dir.path(), {"song.kar"});
  EXPECT_EQ(r.status, 101);
  EXPECT_EQ(r.out, "Runtime error 101 at 0002:0002.\r\n");
  const std::string kept = ReadText(dir / "tiny" / "song.txt");
  EXPECT_EQ(kept.size() % 128, 0u);
  EXPECT_GT(kept.size(), 0u);
  EXPECT_EQ(kept, std::string(kept.size(), 'q'));
}

TEST(AnyHostSpecialFiles, AReadOnlyFileSystemRefusesTheLyricFile) {
  TempDir dir;
  OwnMount ro(dir / "ro", "ro");
  if (!ro.mounted()) GTEST_SKIP() << "mounting is not allowed here";
  fs::create_symlink(fs::path("ro") / "song.txt", dir / "song.txt");
  WriteFile(dir / "song.kar", SongFile());
  const ToolResult r = RunTool(dir.path(), {"song.kar"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.console, kPleaseWait + "Can't open file song.txt for write. \r\n");
}

// Permissions bind an ordinary user only, so root runs the tool as nobody.
TEST(SpecialFiles, AsAnOrdinaryUserPermissionsAreMessagesNotFailures) {
  TempDir dir;
  fs::permissions(dir.path(), fs::perms::all);
  RunOptions options;
  if (geteuid() == 0) {
    options.user = kNobody;
    if (!UnreachableFor(kNobody, ToolPath(), dir.path()).empty()) {
      // A checkout in a private folder such as /root: nobody runs a copy.
      options.tool = dir / "verslab";
      fs::copy_file(ToolPath(), options.tool);
    }
    const std::string unreachable =
        UnreachableFor(kNobody, options.tool.empty() ? fs::path(ToolPath()) : options.tool, dir.path());
    if (!unreachable.empty()) GTEST_SKIP() << unreachable;
  }
  // Whoever runs the test, not even the owner may write here.
  fs::create_directory(dir / "locked");
  WriteFile(dir / "locked" / "song.kar", SongFile());
  fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                      fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  WriteFile(dir / "secret.kar", SongFile());
  fs::permissions(dir / "secret.kar", fs::perms::none);

  const ToolResult unreadable = RunTool(dir.path(), {"secret.kar"}, options);
  EXPECT_EQ(unreadable.status, 0);
  EXPECT_EQ(unreadable.console, kPleaseWait + "Can't open file secret.kar for read. \r\n");
  EXPECT_FALSE(fs::exists(dir / "secret.txt"));

  const ToolResult unwritable = RunTool(dir.path(), {"locked/song.kar"}, options);
  EXPECT_EQ(unwritable.status, 0);
  EXPECT_EQ(unwritable.console, kPleaseWait + "Can't open file locked/song.txt for write. \r\n");
  EXPECT_FALSE(fs::exists(dir / "locked" / "song.txt"));
}

}  // namespace
}  // namespace verslab::testing
