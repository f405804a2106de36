// Breaks, critical errors and the process's end on Windows.
//
// The console delivers both breaks, each on a thread of its own: Ctrl-Break
// is the break key, Ctrl-C and closing the console window are the operating
// system's break. Logoff and shutdown reach services only. A process
// started with Ctrl-C ignored (a new process group) keeps ignoring it.
#include "platform/win32/internal.h"
#include "platform/win32/win32_host.h"
#include "platform/win32/windows_api.h"
#include "rules/numbers.h"

namespace verslab {

namespace win32 {

BOOL WINAPI OnConsoleControl(DWORD event) {
  switch (event) {
    case CTRL_BREAK_EVENT:
      breakKeyPressed = true;
      return TRUE;
    case CTRL_C_EVENT:
    case CTRL_CLOSE_EVENT:
      // The main thread may be in the middle of a write: once the lock is
      // ours, nothing more of the tool's text appears. Not ExitProcess,
      // whose library detach code can wait for a lock that thread holds.
      SilenceConsole();
      TerminateProcess(GetCurrentProcess(), kBreakStatus);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace win32

Win32Host::Win32Host(int, char**) {
  win32::FailCriticalErrorsAtOnce();
  SetConsoleCtrlHandler(win32::OnConsoleControl, TRUE);
  traits_ = win32::OpenConsole();
}

// As _exit on POSIX: no library exit code, no flushing; the lyric file's
// last, incomplete block is the tool's own and never reached the system.
// TerminateProcess rather than ExitProcess for the same reason as in the
// break handler, whose thread may be running.
void Win32Host::EndProcess(int status) {
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status & 0xFF));
  // A process that terminates itself does not come back.
  __builtin_unreachable();
}

}  // namespace verslab
