#include "frontend/usage_screen.h"

#include <cstdint>

#include "platform/console.h"

namespace verslab {

namespace {
constexpr std::uint8_t kWhite = 15;
constexpr std::uint8_t kLightGrey = 7;
constexpr std::uint8_t kLightRed = 12;
}  // namespace

void ShowUsage() {
  using namespace console;
  WriteLineEnd();  // in the colour found at start
  SetForeground(kWhite);
  WriteLine(" VERSLAB, ");
  WriteLine(" program to rip lyric (.TXT) from karaoke (.KAR) files.");
  SetForeground(kLightGrey);
  WriteLineEnd();
  WriteLine(" Use:      VERSLAB.EXE filename.KAR");
  WriteLineEnd();
  WriteLine(" Example:  verslab.exe abba.kar");
  WriteLine("           verslab.exe queen.kar");
  WriteLineEnd();
  SetForeground(kLightRed);
  Write(" WARNING: ");
  SetForeground(kLightGrey);
  WriteLine("filename.TXT will automaticly rewrited !!!");
  WriteLineEnd();
  WriteLine(" For more details please read documentation VERSLAB.TXT !");
}

}  // namespace verslab
