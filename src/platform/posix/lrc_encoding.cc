// The words' encodings on POSIX: the built-in tables where they serve, so
// that every host converts those alike; the system's converter, where the
// build has one, for the others; libuchardet, the detector media players use
// for subtitles, when no name is given.
#include <uchardet/uchardet.h>

#include <algorithm>
#include <cctype>
#include <utility>

#include "platform/posix/posix_lrc_host.h"
#include "timed/timed_lyric.h"

namespace verslab {

namespace {

// Where detection finds nothing: the code page most karaoke files of the
// West were made on.
constexpr std::string_view kFallbackEncoding = "windows-1252";

// The detector's Latin-script answers. A song's few words, mostly ASCII,
// are too little for it to tell these apart (French words come back as
// MAC-CENTRALEUROPE, Quenya as ISO-8859-13), while its other answers, a
// change of script, it gets right: so these become the fallback.
constexpr std::string_view kLatinAnswers[] = {
    "ISO-8859-1",   "ISO-8859-2",   "ISO-8859-3",   "ISO-8859-4",        "ISO-8859-9",
    "ISO-8859-10",  "ISO-8859-13",  "ISO-8859-15",  "ISO-8859-16",       "WINDOWS-1250",
    "WINDOWS-1252", "WINDOWS-1254", "WINDOWS-1257", "MAC-CENTRALEUROPE", "IBM852",
    "IBM865",
};

bool IsLatinAnswer(std::string_view detected) {
  for (const std::string_view latin : kLatinAnswers) {
    if (detected.size() == latin.size() &&
        std::equal(detected.begin(), detected.end(), latin.begin(),
                   [](char a, char b) { return std::toupper(static_cast<unsigned char>(a)) == b; })) {
      return true;
    }
  }
  return false;
}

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
  return SystemTranscoder(name);
}

LrcHost::Detection PosixLrcHost::TranscoderFor(std::string_view sample) {
  const std::string detected = Detector().Detect(sample);
  // ASCII cannot be what words that are not UTF-8 are in.
  if (detected.empty() || detected == "ASCII" || IsLatinAnswer(detected)) {
    return {timed::BuiltInTranscoder(kFallbackEncoding), {}};
  }
  if (std::unique_ptr<timed::Transcoder> found = TranscoderNamed(detected)) return {std::move(found), {}};
  return {nullptr, detected};
}

}  // namespace verslab
