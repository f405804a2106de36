// Every text that a run shows, in one place, so that the documents can be
// checked against them.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace verslab::messages {

// CR LF, on the console as in the lyric file.
inline constexpr std::string_view kLineEnd = "\r\n";
// What the break key leaves on the console.
inline constexpr std::string_view kBreakEcho = "^C";

inline constexpr std::string_view kPleaseWait = "Please wait !";
inline constexpr std::string_view kUseKarExtension = " Please use .KAR extension !!!";
inline constexpr std::string_view kCantOpen = "Can't open file ";
inline constexpr std::string_view kForRead = " for read. ";
inline constexpr std::string_view kForWrite = " for write. ";
inline constexpr std::string_view kWasCreated = " file was created";

// The usage screen, line by line: a colour to set before the text, or none
// (-1), and whether the line ends there.
struct UsagePiece {
  int colour;
  std::string_view text;
  bool lineEnd;
};
inline constexpr std::uint8_t kWhite = 15;
inline constexpr std::uint8_t kLightGrey = 7;
inline constexpr std::uint8_t kLightRed = 12;
inline constexpr std::array<UsagePiece, 13> kUsageScreen = {{
    {-1, "", true},  // in the colour found at start
    {kWhite, " VERSLAB, ", true},
    {-1, " program to rip lyric (.TXT) from karaoke (.KAR) files.", true},
    {kLightGrey, "", true},
    {-1, " Use:      VERSLAB.EXE filename.KAR", true},
    {-1, "", true},
    {-1, " Example:  verslab.exe abba.kar", true},
    {-1, "           verslab.exe queen.kar", true},
    {-1, "", true},
    {kLightRed, " WARNING: ", false},
    {kLightGrey, "filename.TXT will automaticly rewrited !!!", true},
    {-1, "", true},
    {-1, " For more details please read documentation VERSLAB.TXT !", true},
}};

}  // namespace verslab::messages
