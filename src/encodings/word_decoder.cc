#include "encodings/word_decoder.h"

#include "encodings/detection.h"

namespace verslab::encodings {

void EngineWordDecoder::Decide(std::string_view sample) {
  if (named_) return;
  const Detection detection = Detect(sample);
  encoding_ = detection.encoding;
  detected_ = detection.detected;
}

void EngineWordDecoder::Decode(std::string_view bytes, std::string& out) { DecodeClean(encoding_, bytes, out); }

}  // namespace verslab::encodings
