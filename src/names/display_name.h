// How a file name shows on a screen, the same for both programs and the
// page: no byte of it acts on the terminal or reorders the text around it.
// Pure.
#pragma once

#include <string>
#include <string_view>

namespace verslab::names {

// Whether `name` shows otherwise than as it is.
bool NeedsDisplayForm(std::string_view name, bool utf8);

// The display form of a file name: control characters in caret notation
// (0x00..0x1F as ^@..^_, 0x7F as ^?) and the C1 controls as <80>..<9F>,
// which are the bytes 0x80..0x9F in a single-byte locale and the characters
// U+0080..U+009F (C2 80..C2 9F) in a UTF-8 one. In UTF-8 the bidirectional
// embeddings, overrides and isolates (U+202A..U+202E, U+2066..U+2069) show
// as <202A>..<2069>. Other bytes are kept.
std::string DisplayName(std::string_view name, bool utf8);

}  // namespace verslab::names
