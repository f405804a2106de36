// The naming rules of a run: which argument is the parameter, the extension
// test, and the lyric file's name. Pure: any front end may use them.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace verslab {

// The first argument that holds a character above 32, kept whole; arguments
// of blanks and control characters are no parameters.
std::optional<std::string_view> FirstParameter(std::span<const std::string> args);

// The last three characters upper-case to "KAR" (ASCII letters only).
bool PassesExtensionTest(std::string_view parameter);

// The parameter with its last three characters replaced by "txt".
std::string OutputName(std::string_view parameter);

}  // namespace verslab
