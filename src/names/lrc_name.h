// The .lrc beside a karaoke file, for both the command and the page. Pure.
#pragma once

#include <string>
#include <string_view>

namespace verslab::names {

// `file` with the extension of its last component (what follows that
// component's last dot) replaced by ".lrc", or ".lrc" added where it has
// none. `separators` are the host's: the characters that end a component.
std::string LrcName(std::string_view file, std::string_view separators);

// The same with `extension` (".srt") in place of ".lrc".
std::string MadeName(std::string_view file, std::string_view separators, std::string_view extension);

}  // namespace verslab::names
