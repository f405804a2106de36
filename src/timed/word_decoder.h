// WordDecoder: the words' encoding decided once per file and every word
// turned into clean UTF-8 by it, before any rule looks for line marks, so
// that a byte inside a multi-byte character (a Shift-JIS trail 0x5C) is
// never taken for one.
#pragma once

#include <functional>
#include <memory>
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

// A conversion of non-UTF-8 words to UTF-8 (iconv, MultiByteToWideChar, a
// built-in table...).
class Transcoder {
 public:
  virtual ~Transcoder() = default;
  // Appends the UTF-8 form of `bytes` to `out`; undecodable bytes as U+FFFD.
  virtual void ToUtf8(std::string_view bytes, std::string& out) = 0;
};

// The built-in single-byte tables: "windows-1252", "windows-1251",
// "iso-8859-1" (any case, and the aliases cp1252, cp1251, latin1); null for
// other names.
std::unique_ptr<Transcoder> BuiltInTranscoder(std::string_view encodingName);

// Words that are UTF-8 kept as they are; others through the converter that
// `choose` gives for the sample (none: U+FFFD for each byte that is not
// UTF-8). A bridge to the hosts' converters.
class TranscodingWordDecoder final : public WordDecoder {
 public:
  struct Choice {
    std::unique_ptr<Transcoder> transcoder;
    std::string name;
    bool detected = false;
  };
  using Chooser = std::function<Choice(std::string_view sample)>;
  explicit TranscodingWordDecoder(Chooser choose) : choose_(std::move(choose)) {}

  void Decide(std::string_view sample) override;
  void Decode(std::string_view bytes, std::string& out) override;
  std::string_view Name() const override { return name_; }
  bool Detected() const override { return detected_; }

 private:
  Chooser choose_;
  std::unique_ptr<Transcoder> transcoder_;
  std::string name_ = "UTF-8";
  bool detected_ = false;
};

// UTF-8 alone: every byte that is not, U+FFFD.
class Utf8WordDecoder final : public WordDecoder {
 public:
  void Decide(std::string_view) override {}
  void Decode(std::string_view bytes, std::string& out) override;
  std::string_view Name() const override { return "UTF-8"; }
  bool Detected() const override { return false; }
};

}  // namespace verslab::timed
