// The words' encodings: the engine's own tables and detection, the same as
// on every other host.
#include "encodings/detection.h"
#include "encodings/encodings.h"
#include "platform/posix/posix_lrc_host.h"
#include "timed/timed_lyric.h"

namespace verslab {

namespace {

class TableTranscoder final : public timed::Transcoder {
 public:
  explicit TableTranscoder(encodings::Encoding encoding) : encoding_(encoding) {}
  void ToUtf8(std::string_view bytes, std::string& out) override { encodings::DecodeAppend(encoding_, bytes, out); }

 private:
  encodings::Encoding encoding_;
};

}  // namespace

std::unique_ptr<timed::Transcoder> PosixLrcHost::TranscoderNamed(std::string_view name) {
  encodings::Encoding encoding{};
  if (!encodings::EncodingNamed(name, encoding)) return nullptr;
  return std::make_unique<TableTranscoder>(encoding);
}

LrcHost::Detection PosixLrcHost::TranscoderFor(std::string_view sample) {
  return {std::make_unique<TableTranscoder>(encodings::Detect(sample).encoding), {}};
}

}  // namespace verslab
