// The engine's word decoder, the same on every host: the encoding named, or
// else the one detected on the file's words, and each word as clean UTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "encodings/encodings.h"
#include "timed/word_decoder.h"

namespace verslab::encodings {

class EngineWordDecoder final : public timed::WordDecoder {
 public:
  EngineWordDecoder() = default;  // detects
  explicit EngineWordDecoder(Encoding named) : named_(named), encoding_(named) {}

  void Decide(std::string_view sample) override;
  void Decode(std::string_view bytes, std::string& out) override;
  std::string_view Name() const override { return InfoOf(encoding_).name; }
  bool Detected() const override { return detected_; }

 private:
  std::optional<Encoding> named_;
  Encoding encoding_ = Encoding::kUtf8;
  bool detected_ = false;
};

}  // namespace verslab::encodings
