// The command line on Windows: the Unicode line as the system holds it,
// split as every Windows program splits it, so that "My Song.kar" in
// quotation marks is one name.
#include "platform/win32/internal.h"
#include "platform/win32/win32_host.h"
#include "platform/win32/windows_api.h"

#include <shellapi.h>

namespace verslab {

namespace win32 {

std::vector<std::string> SplitCommandLine(const wchar_t* commandLine) {
  int count = 0;
  wchar_t** words = CommandLineToArgvW(commandLine, &count);
  if (words == nullptr) return {};
  std::vector<std::string> args;
  for (int i = 1; i < count; ++i) args.push_back(Wtf8FromWide(words[i]));
  LocalFree(words);
  return args;
}

}  // namespace win32

// The C library's argv has passed through the ANSI code page, which has no
// room for most names.
std::vector<std::string> Win32Host::Arguments() { return win32::SplitCommandLine(GetCommandLineW()); }

}  // namespace verslab
