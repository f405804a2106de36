// The host-independent pieces of putting words into an .lrc file: UTF-8
// checks, the cleaning that keeps control characters out, and single-byte
// code pages for hosts without a converter of their own.
#pragma once

#include <string>
#include <string_view>

namespace verslab::timed {

// Well-formed UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool IsValidUtf8(std::string_view text);

// Appends `text` with every ill-formed byte as U+FFFD and what words never
// hold (text::IsLeftOut: controls and format characters) left out; a tab
// becomes a space.
void AppendCleanUtf8(std::string_view text, std::string& out);

// Appends the UTF-8 form of code point `c`.
void AppendCodePoint(char32_t c, std::string& out);

}  // namespace verslab::timed
