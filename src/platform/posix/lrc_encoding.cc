// The words' encodings on POSIX: the built-in tables where they serve, so
// that every host converts those alike; iconv for the others; libuchardet,
// the detector media players use for subtitles, when no name is given.
#include <iconv.h>
#include <uchardet/uchardet.h>

#include <cerrno>

#include "platform/posix/posix_lrc_host.h"
#include "timed/timed_lyric.h"

namespace verslab {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
// Where detection finds nothing: the code page most karaoke files of the
// West were made on.
constexpr std::string_view kFallbackEncoding = "windows-1252";

class IconvTranscoder final : public timed::Transcoder {
 public:
  explicit IconvTranscoder(iconv_t cd) : cd_(cd) {}
  ~IconvTranscoder() override { iconv_close(cd_); }
  IconvTranscoder(const IconvTranscoder&) = delete;
  IconvTranscoder& operator=(const IconvTranscoder&) = delete;

  void ToUtf8(std::string_view bytes, std::string& out) override {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char buffer[1024];
    while (inLeft > 0) {
      char* put = buffer;
      std::size_t room = sizeof buffer;
      const std::size_t done = iconv(cd_, &in, &inLeft, &put, &room);
      out.append(buffer, static_cast<std::size_t>(put - buffer));
      if (done != static_cast<std::size_t>(-1) || errno == E2BIG) continue;
      // EILSEQ, or EINVAL for a sequence cut off at the end: that byte is
      // undecodable, and the rest may still decode.
      out.append(kReplacement);
      ++in;
      --inLeft;
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    }
    // Whatever a stateful encoding still holds.
    char* put = buffer;
    std::size_t room = sizeof buffer;
    iconv(cd_, nullptr, nullptr, &put, &room);
    out.append(buffer, static_cast<std::size_t>(put - buffer));
  }

 private:
  iconv_t cd_;
};

class Detector {
 public:
  Detector() : detector_(uchardet_new()) {}
  ~Detector() { uchardet_delete(detector_); }
  Detector(const Detector&) = delete;
  Detector& operator=(const Detector&) = delete;

  // The encoding's name as iconv takes it, or "" when nothing was found.
  std::string Detect(std::string_view sample) {
    if (detector_ == nullptr || uchardet_handle_data(detector_, sample.data(), sample.size()) != 0) return {};
    uchardet_data_end(detector_);
    const char* found = uchardet_get_charset(detector_);
    return found != nullptr ? found : "";
  }

 private:
  uchardet_t detector_;
};

}  // namespace

std::unique_ptr<timed::Transcoder> PosixLrcHost::TranscoderNamed(std::string_view name) {
  if (std::unique_ptr<timed::Transcoder> builtIn = timed::BuiltInTranscoder(name)) return builtIn;
  const iconv_t cd = iconv_open("UTF-8", std::string(name).c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return nullptr;
  return std::make_unique<IconvTranscoder>(cd);
}

std::unique_ptr<timed::Transcoder> PosixLrcHost::TranscoderFor(std::string_view sample) {
  const std::string detected = Detector().Detect(sample);
  // ASCII cannot be what words that are not UTF-8 are in; a name iconv
  // does not know leaves the fallback too.
  if (!detected.empty() && detected != "ASCII") {
    if (std::unique_ptr<timed::Transcoder> found = TranscoderNamed(detected)) return found;
  }
  return timed::BuiltInTranscoder(kFallbackEncoding);
}

}  // namespace verslab
