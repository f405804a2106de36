// What both programs' Windows hosts share: names between UTF-8 and UTF-16,
// the system's form of a name, the command line's split, file identity,
// the console test and the critical-error mode.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host_facts.h"

namespace verslab::win32 {

// A name may hold a lone surrogate, which UTF-8 cannot: it travels as WTF-8
// (the surrogate's own code point in three bytes), so that every name the
// system can hold comes back to it unchanged.
std::string Wtf8FromWide(std::wstring_view wide);
std::wstring WideFromWtf8(std::string_view text);

// The next code point of `text` from `pos`, which it moves past it. A lone
// surrogate in WTF-8 comes back as itself; a byte that starts no UTF-8
// sequence as U+FFFD, alone.
char32_t NextCodePoint(std::string_view text, std::size_t& pos);
// The same for the screen: a lone surrogate shows as U+FFFD.
char32_t NextShownCodePoint(std::string_view text, std::size_t& pos);
// Puts `c` as UTF-16 at `out` (room for two units); returns the units put.
std::size_t PutUtf16(char32_t c, wchar_t* out);
// Puts `c` as UTF-8 at `out` (room for four bytes); returns the bytes put.
std::size_t PutUtf8(char32_t c, char* out);

// The name as the system takes it whatever its length: the full path with
// the \\?\ prefix (\\?\UNC\ for a share); device names and names that carry
// a prefix already stay as they are.
std::wstring SystemPath(std::string_view name);
std::wstring LongPathForm(std::wstring_view fullPath);

// The arguments after the program's name, split by the system's rules.
std::vector<std::string> SplitCommandLine(const wchar_t* commandLine);

// What a handle leads to, and whether it is a folder; unknown identity for
// a pipe or a device, which no name can lead to.
struct FileFacts {
  FileIdentity identity;
  bool directory = false;
};
FileFacts FactsOf(void* file);

// Whether `handle` is a console window, on which text goes as UTF-16.
bool IsConsole(void* handle);

// A drive that is not ready fails the call at once, without the system's
// own prompt.
void FailCriticalErrorsAtOnce();

}  // namespace verslab::win32
