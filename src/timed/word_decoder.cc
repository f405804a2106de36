/*
 * Cleans words that are in UTF-8; the decoder cuts them at each CR or LF, cleans the pieces and
 * puts the line ends back unchanged.
 */
#include "timed/word_decoder.h"

#include "text/clean.h"
#include "text/utf8.h"

namespace verslab::timed {

void AppendCleanUtf8(std::string_view text, std::string& out) {
  while (!text.empty()) {
    const text::Decoded d = text::DecodeReplacing(text);
    if (d.codePoint == '\t') {
      out.push_back(' ');
    } else if (!text::IsLeftOut(d.codePoint)) {
      text::Append(d.codePoint, out);
    }
    text.remove_prefix(d.length);
  }
}

void Utf8WordDecoder::Decode(std::string_view bytes, std::string& out) {
  // Neither byte occurs inside a multi-byte UTF-8 character, so a cut splits none.
  for (std::size_t end; (end = bytes.find_first_of("\r\n")) != std::string_view::npos;) {
    AppendCleanUtf8(bytes.substr(0, end), out);
    out += bytes[end];
    bytes.remove_prefix(end + 1);
  }
  AppendCleanUtf8(bytes, out);
}

}  // namespace verslab::timed
