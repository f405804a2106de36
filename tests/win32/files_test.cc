// The Windows host's files on a disk: names in any script and of any length,
// the directory search, the same-file refusal, the lyric file cut only after
// its checks, and two runs on one lyric file.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <string>
#include <thread>

#include "frontend/naming.h"
#include "platform/win32/internal.h"
#include "platform/win32/win32_host.h"
#include "platform/win32/windows_api.h"

#include <winioctl.h>

namespace verslab {
namespace {

using win32::SystemPath;
using win32::Wtf8FromWide;

// Depth first, because RemoveDirectoryW takes only an empty folder. The path must already be in
// the system's long form, as SystemPath gives it, so that children past the usual limit can be
// reached. Results are not checked: what can't be deleted stays behind without failing a test.
void RemoveTree(const std::wstring& folder) {
  WIN32_FIND_DATAW entry;
  const HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &entry);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring_view leaf = entry.cFileName;
      // The search also lists the folder itself and its parent; following them would recurse
      // without end or climb out of the tree.
      if (leaf == L"." || leaf == L"..") continue;
      const std::wstring child = folder + L"\\" + entry.cFileName;
      if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        RemoveTree(child);
      } else {
        // DeleteFileW refuses a read-only file, and some tests leave such files behind.
        SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(child.c_str());
      }
    } while (FindNextFileW(search, &entry));
    // An open search keeps a handle on the folder, so it ends before the folder is removed.
    FindClose(search);
  }
  RemoveDirectoryW(folder.c_str());
}

// A fresh folder under the system's temporary one, removed with all it
// holds. Names in it are UTF-8, as the command line gives them.
class TempFolder {
 public:
  TempFolder() {
    wchar_t base[MAX_PATH + 1];
    GetTempPathW(MAX_PATH + 1, base);
    // GetTempPathW ends its result with a backslash, so the stem follows directly.
    const std::string stem = Wtf8FromWide(base) + "verslab-test-" + std::to_string(GetTickCount64()) + "-";
    for (int n = 0; n < 1000; ++n) {
      path_ = stem + std::to_string(n);
      // Creation fails on a name already taken, so the first success is a folder no other run is
      // using; the number steps past names left by runs with the same tick count.
      if (CreateDirectoryW(SystemPath(path_).c_str(), nullptr)) return;
    }
    ADD_FAILURE() << "no folder under " << stem;
  }
  ~TempFolder() { RemoveTree(SystemPath(path_)); }
  // A copy would remove the same folder a second time, perhaps while the first is still in use.
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(std::string_view name) const { return path_ + "\\" + std::string(name); }

  // The names in it, as the system holds them.
  std::set<std::wstring> Names() const {
    std::set<std::wstring> names;
    WIN32_FIND_DATAW entry;
    const HANDLE search = FindFirstFileW((SystemPath(path_) + L"\\*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
      const std::wstring leaf = entry.cFileName;
      if (leaf != L"." && leaf != L"..") names.insert(leaf);
    } while (FindNextFileW(search, &entry));
    FindClose(search);
    return names;
  }

 private:
  std::string path_;
};

// Creates the file or replaces its content. A failed ASSERT leaves only this function, not the
// test that called it. The handle shares nothing, so it must be closed before the host opens the
// file.
void Put(const std::string& name, std::string_view bytes) {
  const HANDLE file = CreateFileW(SystemPath(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << name << ": error " << GetLastError();
  DWORD put = 0;
  EXPECT_TRUE(WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr));
  CloseHandle(file);
}

// "(none)" tells a file that can't be opened from an empty one, which gives "". Writing is shared
// because tests also call this while a lyric file is still open for writing; without that flag the
// open would fail.
std::string Contents(const std::string& name) {
  const HANDLE file = CreateFileW(SystemPath(name).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "(none)";
  std::string bytes;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
  CloseHandle(file);
  return bytes;
}

// One read of at most 1000 bytes, so the content given to ExtractLike has to stay below that.
std::string ReadAll(Win32Input& input) {
  std::string bytes(1000, '\0');
  const ReadOutcome got = input.ReadUpTo(reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size());
  EXPECT_EQ(got.error, errors::kNone);
  bytes.resize(got.bytes);
  return bytes;
}

ErrorNumber WriteText(Win32LyricFile& output, std::string_view text) {
  return output.Write(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

// One run's file work on `name`: open it, size it, read it, and write its
// lyric file under the tool's name for it.
void ExtractLike(const std::string& name, std::string_view content) {
  Win32Input input;
  ASSERT_TRUE(input.Open(name)) << name;
  EXPECT_EQ(input.RecordedSize(), content.size());
  EXPECT_EQ(ReadAll(input), content);
  Win32LyricFile output;
  // The input is still open here, since Create needs it to tell whether the lyric name leads to
  // the same file.
  ASSERT_TRUE(output.Create(OutputName(name), input)) << OutputName(name);
  EXPECT_EQ(WriteText(output, "lyric"), errors::kNone);
  EXPECT_EQ(output.Close(), errors::kNone);
  EXPECT_EQ(input.Close(), errors::kNone);
  EXPECT_EQ(Contents(OutputName(name)), "lyric");
}

TEST(Files, NamesInAnyScriptOpenAndTheLyricFileTakesTheirName) {
  struct Case {
    std::string name;      // UTF-8, as the command line gives it
    std::wstring base;     // the same in UTF-16, as the system holds it
  };
  const Case cases[] = {
      {"My Song.kar", L"My Song."},
      {"caf\xC3\xA9.kar", L"caf\u00e9."},
      {"Stra\xC3\x9F" "e.KAR", L"Stra\u00dfe."},
      {"\xD0\x9F\xD0\xB5\xD1\x81\xD0\xBD\xD1\x8F.kar", L"\u041f\u0435\u0441\u043d\u044f."},
      {"\xE6\xAD\x8C\xE3\x81\x86.kar", L"\u6b4c\u3046."},
      {"\xF0\x9F\x8E\xB5.kar", L"\U0001F3B5."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    Put(folder / c.name, "MThd");
    ExtractLike(folder / c.name, "MThd");
    // The input keeps its extension's case while the lyric file gets a small "txt" in either case:
    // "Straße.KAR" gives "Straße.txt". The names are compared in UTF-16 as the system lists them,
    // so a wrongly converted name shows up even if it would convert back.
    const std::wstring extension = c.name.ends_with("KAR") ? L"KAR" : L"kar";
    EXPECT_EQ(folder.Names(), (std::set<std::wstring>{c.base + extension, c.base + L"txt"}));
  }
}

TEST(Files, NamesLongerThanThePathLimit) {
  TempFolder folder;
  // Over 400 characters below the folder, given whole and relative to it.
  std::string deep = folder.path();
  std::string relative;
  for (const char c : {'a', 'b', 'c'}) {
    // 130 letters and one é are 131 UTF-16 units, within the limit for a single name. Three such
    // parts with their separators make 396, and "\long.kar" brings that to 405, well past MAX_PATH
    // (260).
    const std::string part = std::string(130, c) + "\xC3\xA9";
    deep += "\\" + part;
    relative += part + "\\";
    ASSERT_TRUE(CreateDirectoryW(SystemPath(deep).c_str(), nullptr)) << "error " << GetLastError();
  }
  Put(deep + "\\long.kar", "long enough");
  ExtractLike(deep + "\\long.kar", "long enough");

  wchar_t saved[MAX_PATH + 1];
  ASSERT_GT(GetCurrentDirectoryW(MAX_PATH + 1, saved), 0u);
  ASSERT_TRUE(SetCurrentDirectoryW(SystemPath(folder.path()).c_str()));
  Put(relative + "rel.kar", "relative");
  ExtractLike(relative + "rel.kar", "relative");
  // Climbs three levels and comes down again to the same file, so the dots must be resolved before
  // the long-path prefix is added. The lyric file from the line before exists by now and is
  // written again.
  ExtractLike(relative + "..\\..\\..\\" + relative + "rel.kar", "relative");
  // The current folder belongs to the whole process, and Windows won't remove a folder that is
  // current, so this comes before the TempFolder's destructor.
  SetCurrentDirectoryW(saved);
}

TEST(Files, TheDirectorySearchFindsMarkedFilesButNoFolders) {
  TempFolder folder;
  Put(folder / "marked.kar", std::string(1234, 'm'));
  ASSERT_TRUE(SetFileAttributesW(SystemPath(folder / "marked.kar").c_str(),
                                 FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY));
  // The name ends like a song's, so only the entry's attributes tell it from a file.
  ASSERT_TRUE(CreateDirectoryW(SystemPath(folder / "dir.kar").c_str(), nullptr));

  Win32Input input;
  ASSERT_TRUE(input.Open(folder / "marked.kar"));
  EXPECT_EQ(input.RecordedSize(), 1234u);
  EXPECT_EQ(input.Close(), errors::kNone);

  Win32Input directory;
  EXPECT_FALSE(directory.Open(folder / "dir.kar"));
  Win32Input pattern;
  // As a search pattern this would match marked.kar; it must not open the first match.
  EXPECT_FALSE(pattern.Open(folder / "*.kar"));
  Win32LyricFile output;
  EXPECT_FALSE(output.Create(folder / "dir.kar", input));
}

TEST(Files, SizesBeyond4GiB) {
  TempFolder folder;
  const HANDLE file = CreateFileW(SystemPath(folder / "big.kar").c_str(), GENERIC_WRITE, 0, nullptr,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD returned = 0;
  // Keeps the 5 GiB from taking real disk space. The result is ignored, as a volume without sparse
  // files can still run the test if it has the room.
  DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr);
  LARGE_INTEGER size;
  size.QuadPart = 5LL << 30;
  ASSERT_TRUE(SetFilePointerEx(file, size, nullptr, FILE_BEGIN));
  ASSERT_TRUE(SetEndOfFile(file));
  CloseHandle(file);
  Win32Input input;
  ASSERT_TRUE(input.Open(folder / "big.kar"));
  // A size cut to 32 bits would show as 1 GiB here, because 5 GiB is 4 GiB + 1 GiB.
  EXPECT_EQ(input.RecordedSize(), std::uint64_t{5} << 30);
  EXPECT_EQ(input.Close(), errors::kNone);
}

TEST(Files, ALyricNameThatLeadsToTheInputIsRefused) {
  TempFolder folder;
  Put(folder / "song.kar", "the song");
  // Same bytes and same size as song.kar, so identity can't be judged by content.
  Put(folder / "other.kar", "the song");
  // A hard link gives one file two names, which comparing the names would miss.
  ASSERT_TRUE(CreateHardLinkW(SystemPath(folder / "song.txt").c_str(), SystemPath(folder / "song.kar").c_str(),
                              nullptr))
      << "error " << GetLastError();
  Win32Input input;
  ASSERT_TRUE(input.Open(folder / "song.kar"));
  Win32LyricFile output;
  EXPECT_FALSE(output.Create(folder / "song.txt", input));
  // The content is whole, so the refusal came before anything was cut.
  EXPECT_EQ(Contents(folder / "song.kar"), "the song");

  // Inputs share reading: the link is the same file, the copy is not.
  Win32Input link, copy;
  ASSERT_TRUE(link.Open(folder / "song.txt"));
  ASSERT_TRUE(copy.Open(folder / "other.kar"));
  EXPECT_EQ(link.Identity(), input.Identity());
  EXPECT_NE(copy.Identity(), input.Identity());
  for (Win32Input* file : {&input, &link, &copy}) EXPECT_EQ(file->Close(), errors::kNone);
}

TEST(Files, AnExistingLyricFileIsWrittenAnew) {
  TempFolder folder;
  Put(folder / "song.kar", "the song");
  // Much longer than the new text, so an old tail left behind would be seen.
  Put(folder / "song.txt", std::string(5000, 'z'));
  Win32Input input;
  ASSERT_TRUE(input.Open(folder / "song.kar"));

  Win32LyricFile output;
  ASSERT_TRUE(output.Create(folder / "song.txt", input));
  // Create has already emptied the file, before the first write.
  EXPECT_EQ(Contents(folder / "song.txt"), "");
  EXPECT_EQ(WriteText(output, "new"), errors::kNone);
  EXPECT_EQ(output.Close(), errors::kNone);
  EXPECT_EQ(Contents(folder / "song.txt"), "new");

  EXPECT_EQ(input.Close(), errors::kNone);
}

TEST(Files, AReadOnlyLyricFileIsRefusedAndKept) {
  TempFolder folder;
  Put(folder / "song.kar", "the song");
  Put(folder / "song.txt", "keep");
  ASSERT_TRUE(SetFileAttributesW(SystemPath(folder / "song.txt").c_str(), FILE_ATTRIBUTE_READONLY));
  // Probes whether the system enforces the attribute at all; OPEN_EXISTING leaves the content
  // alone.
  const HANDLE plain = CreateFileW(SystemPath(folder / "song.txt").c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                   nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (plain != INVALID_HANDLE_VALUE) {
    CloseHandle(plain);
    GTEST_SKIP() << "this system lets a read-only file be written (wine, run by root)";
  }
  Win32Input input;
  ASSERT_TRUE(input.Open(folder / "song.kar"));
  Win32LyricFile output;
  EXPECT_FALSE(output.Create(folder / "song.txt", input));
  EXPECT_EQ(Contents(folder / "song.txt"), "keep");
  EXPECT_EQ(input.Close(), errors::kNone);
}

TEST(Files, TwoRunsOnOneLyricFileTakeTurns) {
  TempFolder folder;
  Put(folder / "song.kar", "the song");
  Win32Input input;
  ASSERT_TRUE(input.Open(folder / "song.kar"));
  Win32LyricFile first;
  ASSERT_TRUE(first.Create(folder / "song.txt", input));
  EXPECT_EQ(WriteText(first, "first"), errors::kNone);

  std::atomic<bool> secondHasIt{false};
  // ASSERT_TRUE in here leaves only the lambda, so the flag stays false if Create fails and the
  // check after the join reports it.
  std::thread second([&] {
    Win32LyricFile output;
    ASSERT_TRUE(output.Create(folder / "song.txt", input));
    secondHasIt = true;
    EXPECT_EQ(WriteText(output, "second"), errors::kNone);
    EXPECT_EQ(output.Close(), errors::kNone);
  });
  // Time for the second thread to reach Create and wait there. A thread that starts later still
  // leaves the flag false, so a slow machine can't fail the check.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(secondHasIt) << "the second run waits for the first";
  // Must come before the join: the second run waits for this close, and joining first would hang.
  EXPECT_EQ(first.Close(), errors::kNone);
  second.join();
  EXPECT_TRUE(secondHasIt);
  // Shows that the second run wrote last.
  EXPECT_EQ(Contents(folder / "song.txt"), "second");
  EXPECT_EQ(input.Close(), errors::kNone);
}

}  // namespace
}  // namespace verslab
