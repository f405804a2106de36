// The command line's arguments after the program's name, as the host gives
// them: the shell's words on POSIX, the Unicode command line split by the
// system's rules on Windows (in UTF-8, and WTF-8 for lone surrogates, so
// that every name the system can hold comes back to it unchanged).
#pragma once

#include <string>
#include <vector>

namespace verslab {

std::vector<std::string> CommandLineArguments(int argc, char** argv);

}  // namespace verslab
