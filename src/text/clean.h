// What the words never hold: the one rule for every decoder of words.
#pragma once

namespace verslab::text {

// Control characters (C0, DEL, C1) and format characters: bidirectional
// controls, zero-width characters, U+2028/2029, U+FEFF, tag characters and
// the rest of Unicode's format characters, except the joiners U+200C and
// U+200D that scripts need. (A tab is not left out but made a blank.)
bool IsLeftOut(char32_t c);

}  // namespace verslab::text
