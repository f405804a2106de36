#include "timed/word_decoder.h"

#include "timed/text_encoding.h"

namespace verslab::timed {

namespace {

// Clean, but for the line ends.
void AppendCleanLines(std::string_view text, std::string& out) {
  for (std::size_t end; (end = text.find_first_of("\r\n")) != std::string_view::npos;) {
    AppendCleanUtf8(text.substr(0, end), out);
    out += text[end];
    text.remove_prefix(end + 1);
  }
  AppendCleanUtf8(text, out);
}

}  // namespace

void TranscodingWordDecoder::Decide(std::string_view sample) {
  // Words all in UTF-8 need no converter, and no look by a detector.
  if (IsValidUtf8(sample)) return;
  Choice choice = choose_(sample);
  transcoder_ = std::move(choice.transcoder);
  name_ = std::move(choice.name);
  detected_ = choice.detected;
}

void TranscodingWordDecoder::Decode(std::string_view bytes, std::string& out) {
  if (transcoder_ == nullptr) return AppendCleanLines(bytes, out);
  std::string converted;
  transcoder_->ToUtf8(bytes, converted);
  AppendCleanLines(converted, out);  // a host's converter is trusted no further
}

void Utf8WordDecoder::Decode(std::string_view bytes, std::string& out) { AppendCleanLines(bytes, out); }

}  // namespace verslab::timed
