// The Windows console: colours as text attributes, watched through the seam
// for the attribute calls; the redirected console's bytes; the break key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/internal.h"
#include "platform/win32/win32_host.h"
#include "platform/win32/windows_api.h"

namespace verslab {
namespace {

TEST(ConsoleColours, ForegroundNOnTheUnchangedBackground) {
  struct Case {
    std::uint16_t atStart;
    std::uint8_t n;
    std::uint16_t attribute;
  };
  const Case cases[] = {
      {0x07, 15, 0x0F}, {0x07, 7, 0x07}, {0x07, 12, 0x0C}, {0x1E, 15, 0x1F}, {0x1E, 12, 0x1C},
      {0x1E, 0, 0x10},  {0xF0, 9, 0xF9}, {0x8E, 7, 0x87},
      // Reverse video, underscore and the grid marks are no colour: kept.
      {0x40E5, 12, 0x40EC}, {0x8C1A, 7, 0x8C17},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(win32::ForegroundAttribute(c.atStart, c.n), c.attribute)
        << std::hex << "start " << c.atStart << ", n " << int{c.n};
  }
}

// A console with yellow on blue under the cursor at start.
int fakeConsole;
std::vector<std::uint16_t> attributesSet;

bool ReadFake(void* console, std::uint16_t& attribute) {
  if (console != &fakeConsole) return false;
  attribute = 0x1E;
  return true;
}

bool WriteFake(void* console, std::uint16_t attribute) {
  if (console == &fakeConsole) attributesSet.push_back(attribute);
  return true;
}

TEST(ConsoleColours, TheAttributeFoundAtStartComesBackAtTheEnd) {
  const win32::AttributeCalls system = win32::ReplaceAttributeCalls({ReadFake, WriteFake});
  Win32Host host(0, nullptr);
  attributesSet.clear();
  EXPECT_FALSE(win32::TakeStartingAttribute(nullptr)) << "no console, no colour";
  ASSERT_TRUE(win32::TakeStartingAttribute(&fakeConsole));
  host.RestoreColour();
  EXPECT_TRUE(attributesSet.empty()) << "nothing to restore before a colour is set";
  // The usage screen's colours, then its end.
  for (const std::uint8_t n : {15, 7, 12, 7}) host.SetForeground(n);
  host.RestoreColour();
  host.RestoreColour();
  EXPECT_EQ(attributesSet, (std::vector<std::uint16_t>{0x1F, 0x17, 0x1C, 0x17, 0x1E}));

  win32::ReplaceAttributeCalls(system);
}

// Standard error in place of the console, as when no console window is
// there: the bytes as they are, a lone surrogate as U+FFFD; no colours.
TEST(Console, RedirectedItGetsTheUtf8Bytes) {
  wchar_t folder[MAX_PATH + 1];
  ASSERT_GT(GetTempPathW(MAX_PATH + 1, folder), 0u);
  const std::wstring file = std::wstring(folder) + L"verslab-console-" + std::to_wstring(GetCurrentProcessId());
  const HANDLE capture = CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                     CREATE_ALWAYS, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  ASSERT_NE(capture, INVALID_HANDLE_VALUE);
  const HANDLE standardError = GetStdHandle(STD_ERROR_HANDLE);
  SetStdHandle(STD_ERROR_HANDLE, capture);
  Win32Host host(0, nullptr);
  const ConsoleTraits traits = host.Console();
  SetStdHandle(STD_ERROR_HANDLE, standardError);
  if (traits.terminal) {
    win32::OpenConsole();
    CloseHandle(capture);
    GTEST_SKIP() << "a console window is there";
  }
  EXPECT_TRUE(traits.utf8Names);
  const win32::AttributeCalls system = win32::ReplaceAttributeCalls({ReadFake, WriteFake});
  attributesSet.clear();
  host.SetForeground(12);
  EXPECT_TRUE(attributesSet.empty()) << "no colours without a console window";
  win32::ReplaceAttributeCalls(system);
  const std::string_view pieces[] = {"Can't open file ", "caf\xC3\xA9-\xED\xA0\x80-\xF0\x9F\x8E\xB5.kar", " for read. ",
                                     "\r\n"};
  (void)host.WriteConsole(pieces);
  win32::OpenConsole();

  char got[256];
  DWORD size = 0;
  SetFilePointer(capture, 0, nullptr, FILE_BEGIN);
  ASSERT_TRUE(ReadFile(capture, got, sizeof got, &size, nullptr));
  CloseHandle(capture);
  EXPECT_EQ(std::string(got, size), "Can't open file caf\xC3\xA9-\xEF\xBF\xBD-\xF0\x9F\x8E\xB5.kar for read. \r\n");
}

// Ctrl-Break only records the request; the next console write answers it,
// once.
TEST(Breaks, CtrlBreakIsActedOnAfterTheNextConsoleWrite) {
  Win32Host host(0, nullptr);
  EXPECT_EQ(host.WriteConsole({}), AfterWrite::kGoOn);
  EXPECT_TRUE(win32::OnConsoleControl(CTRL_BREAK_EVENT));
  EXPECT_EQ(host.WriteConsole({}), AfterWrite::kBreakKey);
  EXPECT_EQ(host.WriteConsole({}), AfterWrite::kGoOn);
  EXPECT_FALSE(win32::OnConsoleControl(CTRL_LOGOFF_EVENT)) << "for services only";
  EXPECT_FALSE(win32::OnConsoleControl(CTRL_SHUTDOWN_EVENT)) << "for services only";
}

}  // namespace
}  // namespace verslab
