#include "encodings/word_decoder.h"

#include "encodings/detection.h"
#include "encodings/encodings.h"

namespace verslab::encodings {

void EngineWordDecoder::Decide(std::string_view sample) {
  if (named_) return;
  const Detection detection = Detect(sample);
  encoding_ = detection.encoding;
  detected_ = detection.detected;
}

void EngineWordDecoder::Decode(std::string_view bytes, std::string& out) {
  if (bytes.find_first_of("\r\n") == std::string_view::npos) return DecodeClean(encoding_, bytes, out);
  // CR and LF end lines for the word sources' rules: kept, the rest cleaned.
  std::string decoded;
  DecodeAppend(encoding_, bytes, decoded);
  std::string_view text = decoded;
  for (std::size_t end; (end = text.find_first_of("\r\n")) != std::string_view::npos;) {
    AppendCleanUtf8(text.substr(0, end), out);
    out += text[end];
    text.remove_prefix(end + 1);
  }
  AppendCleanUtf8(text, out);
}

}  // namespace verslab::encodings
