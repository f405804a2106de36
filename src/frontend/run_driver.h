// The run driver: from the command line to the lyric text file, the console
// messages and the exit status. Every path ends the process.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace verslab {

// The first argument after the program's name that holds a character above
// 32, kept whole; arguments of blanks and control characters are no
// parameters.
std::optional<std::string_view> FirstParameter(std::span<const char* const> args);

// The last three characters upper-case to "KAR" (ASCII letters only).
bool PassesExtensionTest(std::string_view parameter);

// The parameter with its last three characters replaced by "txt".
std::string OutputName(std::string_view parameter);

[[noreturn]] void RunTool(std::span<const char* const> args);

}  // namespace verslab
