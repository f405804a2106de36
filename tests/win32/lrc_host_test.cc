// verslab-lrc's Windows host on a disk: a temporary file made once, the
// move that gives it the .lrc's name, which replaces a file only when asked,
// and the names that are devices.
#include <gtest/gtest.h>

#include <string>

#include "platform/this_lrc_host.h"
#include "platform/win32/shared.h"
#include "platform/win32/windows_api.h"

namespace verslab {
namespace {

std::string Contents(const std::wstring& path) {
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "<none>";
  char bytes[64];
  DWORD got = 0;
  ReadFile(file, bytes, sizeof bytes, &got, nullptr);
  CloseHandle(file);
  return std::string(bytes, got);
}

void Put(const std::wstring& path, std::string_view bytes) {
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD put = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr);
  CloseHandle(file);
}

TEST(Win32LrcHost, AMoveReplacesAFileOnlyWhenAsked) {
  wchar_t base[MAX_PATH];
  ASSERT_NE(GetTempPathW(MAX_PATH, base), 0u);
  const std::wstring folder = std::wstring(base) + L"verslab-lrc-host-test-" + std::to_wstring(GetCurrentProcessId());
  ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
  const std::string target = win32::Wtf8FromWide(folder) + "\\song.lrc";
  Put(folder + L"\\song.lrc", "theirs");

  ThisLrcHost host(0, nullptr);
  FolderOf where = host.OpenFolderOf(target);
  ASSERT_TRUE(where.status.ok()) << where.status.reason();
  EXPECT_EQ(where.leaf, "song.lrc");
  EXPECT_TRUE(where.folder->CreateUnnamed().status.unsupported());
  Opened<NewFile> made = where.folder->CreateNamed(".verslab-lrc-test");
  ASSERT_TRUE(made.status.ok()) << made.status.reason();
  EXPECT_TRUE(where.folder->CreateNamed(".verslab-lrc-test").status.exists());
  ASSERT_TRUE(made.it->Write("ours").ok());
  ASSERT_TRUE(made.it->Sync().ok());
  ASSERT_TRUE(made.it->Close().ok());

  EXPECT_TRUE(where.folder->Rename(".verslab-lrc-test", "song.lrc", false).exists());
  EXPECT_EQ(Contents(folder + L"\\song.lrc"), "theirs");
  EXPECT_EQ(Contents(folder + L"\\.verslab-lrc-test"), "ours");
  // By the host's rules of names: the case is no other name.
  EXPECT_TRUE(where.folder->Rename(".verslab-lrc-test", "SONG.LRC", false).exists());
  EXPECT_TRUE(where.folder->Rename(".verslab-lrc-test", "song.lrc", true).ok());
  EXPECT_EQ(Contents(folder + L"\\song.lrc"), "ours");
  EXPECT_EQ(Contents(folder + L"\\.verslab-lrc-test"), "<none>");

  DeleteFileW((folder + L"\\song.lrc").c_str());
  EXPECT_TRUE(RemoveDirectoryW(folder.c_str())) << "nothing else was left in the folder";
}

// The names that are devices in every folder are looked up as devices,
// never opened: CON opens for writing alone, and not without a console.
TEST(Win32LrcHost, TheSystemsDeviceNamesAreDevices) {
  ThisLrcHost host(0, nullptr);
  for (const char* name : {"CON", "con", "conout$", "NUL", "nul", "NUL.lrc", "COM1"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(host.LookUp(name, true).kind, EntryKind::kDevice);
    EXPECT_EQ(host.LookUp(name, false).kind, EntryKind::kDevice);
  }
  EXPECT_EQ(host.LookUp("no-such-file.lrc", true).kind, EntryKind::kNone);
  Opened<Sink> nul = host.OpenDevice("NUL");
  ASSERT_TRUE(nul.status.ok()) << nul.status.reason();
  EXPECT_TRUE(nul.it->Write("words").ok());
  EXPECT_TRUE(nul.it->Close().ok());
}

}  // namespace
}  // namespace verslab
