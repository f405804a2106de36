#include "platform/win32/shared.h"

#include "platform/win32/windows_api.h"

#include <shellapi.h>

namespace verslab::win32 {

// The C library's argv has passed through the ANSI code page, which has no
// room for most names: the Unicode line, split as every Windows program
// splits it, so that "My Song.kar" in quotation marks is one name.
std::vector<std::string> SplitCommandLine(const wchar_t* commandLine) {
  int count = 0;
  wchar_t** words = CommandLineToArgvW(commandLine, &count);
  if (words == nullptr) return {};
  std::vector<std::string> args;
  for (int i = 1; i < count; ++i) args.push_back(Wtf8FromWide(words[i]));
  LocalFree(words);
  return args;
}

FileFacts FactsOf(void* file) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(file, &info)) return {};
  return {{info.dwVolumeSerialNumber, (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow},
          (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0};
}

bool IsConsole(void* handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

void FailCriticalErrorsAtOnce() { SetErrorMode(GetErrorMode() | SEM_FAILCRITICALERRORS); }

}  // namespace verslab::win32
