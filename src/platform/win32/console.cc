// The console on Windows: the console window (CONOUT$) when the process has
// one, else standard error; colours as the console's text attributes. And
// standard output, the failure report's way out. Every write of the tool's
// text holds the console's lock, which the operating system's break takes
// for good.
#include <atomic>

#include "platform/win32/internal.h"
#include "platform/win32/win32_host.h"
#include "platform/win32/windows_api.h"

namespace verslab {

namespace {

HANDLE console = nullptr;
bool onConsole = false;  // a console window, written in UTF-16
HANDLE standardOutput = nullptr;
SRWLOCK consoleLock = SRWLOCK_INIT;

bool ReadAttribute(void* target, std::uint16_t& attribute) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(target, &info)) return false;
  attribute = info.wAttributes;
  return true;
}

bool WriteAttribute(void* target, std::uint16_t attribute) { return SetConsoleTextAttribute(target, attribute) != 0; }

win32::AttributeCalls attributeCalls = {ReadAttribute, WriteAttribute};
void* attributeTarget = nullptr;
std::uint16_t atStart = 0;
// Read by the break handler's thread too.
std::atomic<bool> attributeChanged{false};

class ConsoleLock {
 public:
  ConsoleLock() { AcquireSRWLockExclusive(&consoleLock); }
  ~ConsoleLock() { ReleaseSRWLockExclusive(&consoleLock); }
  ConsoleLock(const ConsoleLock&) = delete;
  ConsoleLock& operator=(const ConsoleLock&) = delete;
};

void RestoreAttribute() {
  if (attributeChanged.exchange(false)) attributeCalls.write(attributeTarget, atStart);
}

// A standard handle that names nothing in this process could be handed out
// again to a file of the run, and the failure report would land there.
HANDLE HeldStandardHandle(DWORD which) {
  const HANDLE handle = GetStdHandle(which);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return nullptr;
  if (GetFileType(handle) == FILE_TYPE_UNKNOWN && GetLastError() != NO_ERROR) return nullptr;
  return handle;
}

void WriteBytes(HANDLE target, const char* data, std::size_t size) {
  while (size > 0) {
    DWORD put = 0;
    if (!WriteFile(target, data, static_cast<DWORD>(size), &put, nullptr) || put == 0) return;
    data += put;
    size -= put;
  }
}

// On a console window: UTF-16 through a buffer on the stack, so that a name
// shows as typed without taking memory.
void WriteWide(std::span<const std::string_view> pieces) {
  wchar_t buffer[512];
  std::size_t used = 0;
  const auto flush = [&] {
    for (const wchar_t* next = buffer; used > 0;) {
      DWORD put = 0;
      if (!WriteConsoleW(console, next, static_cast<DWORD>(used), &put, nullptr) || put == 0) break;
      next += put;
      used -= put;
    }
    used = 0;
  };
  for (const std::string_view piece : pieces) {
    for (std::size_t pos = 0; pos < piece.size();) {
      if (used + 2 > std::size(buffer)) flush();
      used += win32::PutUtf16(win32::NextShownCodePoint(piece, pos), buffer + used);
    }
  }
  flush();
}

// Redirected: the UTF-8 bytes, gathered into as few writes as fit on the
// stack; a lone surrogate in WTF-8 becomes U+FFFD, which is as long.
void WriteRedirected(std::span<const std::string_view> pieces) {
  if (console == nullptr) return;
  char buffer[2048];
  std::size_t used = 0;
  for (const std::string_view piece : pieces) {
    for (std::size_t pos = 0; pos < piece.size();) {
      if (used + 4 > sizeof buffer) {
        WriteBytes(console, buffer, used);
        used = 0;
      }
      const std::size_t start = pos;
      const char32_t c = win32::NextShownCodePoint(piece, pos);
      if (c == 0xFFFD && pos - start < 3) {
        // Not a character at all: the byte goes out as it came.
        buffer[used++] = piece[start];
      } else {
        used += win32::PutUtf8(c, buffer + used);
      }
    }
  }
  WriteBytes(console, buffer, used);
}

}  // namespace

namespace win32 {

std::atomic<bool> breakKeyPressed{false};

AttributeCalls ReplaceAttributeCalls(AttributeCalls calls) {
  const ConsoleLock lock;
  const AttributeCalls replaced = attributeCalls;
  attributeCalls = calls;
  return replaced;
}

bool TakeStartingAttribute(void* target) {
  const ConsoleLock lock;
  std::uint16_t attribute = 0;
  attributeTarget = nullptr;
  if (!attributeCalls.read(target, attribute)) return false;
  attributeTarget = target;
  atStart = attribute;
  attributeChanged = false;
  return true;
}

void SilenceConsole() {
  AcquireSRWLockExclusive(&consoleLock);
  RestoreAttribute();
}

ConsoleTraits OpenConsole() {
  {
    const ConsoleLock lock;
    attributeTarget = nullptr;
    attributeChanged = false;
  }
  standardOutput = HeldStandardHandle(STD_OUTPUT_HANDLE);
  const HANDLE window = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
  DWORD mode = 0;
  ConsoleTraits traits;
  if (window != INVALID_HANDLE_VALUE && GetConsoleMode(window, &mode)) {
    console = window;
    onConsole = true;
    traits.terminal = true;
    TakeStartingAttribute(window);
  } else {
    if (window != INVALID_HANDLE_VALUE) CloseHandle(window);
    console = HeldStandardHandle(STD_ERROR_HANDLE);
    onConsole = false;
  }
  // Names are UTF-8 on this host whatever the console shows.
  traits.utf8Names = true;
  return traits;
}

}  // namespace win32

AfterWrite Win32Host::WriteConsole(std::span<const std::string_view> pieces) {
  {
    const ConsoleLock lock;
    if (onConsole) {
      WriteWide(pieces);
    } else {
      WriteRedirected(pieces);
    }
  }
  return win32::breakKeyPressed.exchange(false) ? AfterWrite::kBreakKey : AfterWrite::kGoOn;
}

void Win32Host::SetForeground(std::uint8_t n) {
  const ConsoleLock lock;
  // No console window, or one whose colour could not be read: no colours.
  if (attributeTarget == nullptr) return;
  attributeCalls.write(attributeTarget, win32::ForegroundAttribute(atStart, n));
  attributeChanged = true;
}

void Win32Host::RestoreColour() {
  const ConsoleLock lock;
  RestoreAttribute();
}

void Win32Host::DropTypedAhead() {
  if (!onConsole) return;
  // Flushing needs write access to the input buffer.
  const HANDLE input = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   nullptr, OPEN_EXISTING, 0, nullptr);
  if (input == INVALID_HANDLE_VALUE) return;
  FlushConsoleInputBuffer(input);
  CloseHandle(input);
}

// Under the console's lock too: the operating system's break lets a report
// appear whole or not at all.
void Win32Host::WriteReport(std::string_view line) {
  const ConsoleLock lock;
  if (standardOutput != nullptr) WriteBytes(standardOutput, line.data(), line.size());
}

}  // namespace verslab
