// The engine's word decoder, the same on every host: the encoding named, or
// else the one detected on the file's words, and each word as clean UTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "encodings/detection.h"
#include "encodings/encodings.h"
#include "timed/word_decoder.h"

namespace verslab::encodings {

// Words that are valid UTF-8 are read as UTF-8 whatever is named (but
// UTF-16, whose bytes may be valid UTF-8 too); words almost all valid UTF-8
// keep it, and only the bytes outside it are read in the encoding named or
// detected on those bytes alone.
class EngineWordDecoder final : public timed::WordDecoder {
 public:
  EngineWordDecoder() = default;  // detects
  explicit EngineWordDecoder(Encoding named) : named_(named), encoding_(named) {}

  void Decide(std::string_view sample) override;
  void Decode(std::string_view bytes, std::string& out) override;
  std::string_view Name() const override { return mixed_ ? InfoOf(Encoding::kUtf8).name : InfoOf(encoding_).name; }
  bool Detected() const override { return detected_; }
  // The encoding of the bytes outside UTF-8 in words almost all UTF-8; empty
  // where the words are in one encoding.
  std::string_view OthersName() const { return mixed_ ? InfoOf(encoding_).name : std::string_view(); }
  // Whether the named encoding read any of the words.
  bool AsNamed() const { return named_.has_value() && encoding_ == *named_; }

 private:
  std::optional<Encoding> named_;
  Encoding encoding_ = Encoding::kUtf8;
  bool detected_ = false;
  bool mixed_ = false;  // UTF-8, and encoding_ for the bytes outside it
  CleanDecoder clean_{Encoding::kUtf8, true};  // for encoding_, made when it changes
};

}  // namespace verslab::encodings
