// The command line on Windows, as both programs take it.
#include "platform/win32/shared.h"
#include "platform/win32/win32_host.h"
#include "platform/win32/windows_api.h"

namespace verslab {

std::vector<std::string> Win32Host::Arguments() { return win32::SplitCommandLine(GetCommandLineW()); }

}  // namespace verslab
