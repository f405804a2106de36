// WordDecoder: the words' encoding decided once per file and every word
// turned into clean UTF-8 by it, before any rule looks for line marks, so
// that a byte inside a multi-byte character (a Shift-JIS trail 0x5C) is
// never taken for one.
#pragma once

#include <string>
#include <string_view>

namespace verslab::timed {

class WordDecoder {
 public:
  virtual ~WordDecoder() = default;
  // Once per file, before any Decode: the raw bytes of the candidate words.
  virtual void Decide(std::string_view sample) = 0;
  // Appends `bytes` as clean UTF-8: undecodable bytes U+FFFD, controls and
  // format characters left out (the joiners kept), a tab as a blank; CR and
  // LF kept, for they end lines.
  virtual void Decode(std::string_view bytes, std::string& out) = 0;
  virtual std::string_view Name() const = 0;  // the encoding decided
  virtual bool Detected() const = 0;
};

// Appends `text` as clean words: each ill-formed start U+FFFD (as a browser
// shows it), what words never hold (text::IsLeftOut) left out, a tab a blank.
void AppendCleanUtf8(std::string_view text, std::string& out);

// UTF-8 alone, read as the engine's decoder reads words in UTF-8: the
// engine's own tests and whatever needs no detector.
class Utf8WordDecoder final : public WordDecoder {
 public:
  void Decide(std::string_view) override {}
  void Decode(std::string_view bytes, std::string& out) override;
  std::string_view Name() const override { return "UTF-8"; }
  bool Detected() const override { return false; }
};

}  // namespace verslab::timed
