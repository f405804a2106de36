// The system's converters: glibc's iconv, whose converters are loaded at run
// time, so the binary that uses it is dynamic.
#include <iconv.h>

#include <cerrno>

#include "platform/posix/posix_lrc_host.h"
#include "timed/timed_lyric.h"

namespace verslab {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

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

}  // namespace

std::unique_ptr<timed::Transcoder> SystemTranscoder(std::string_view name) {
  const iconv_t cd = iconv_open("UTF-8", std::string(name).c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return nullptr;
  return std::make_unique<IconvTranscoder>(cd);
}

}  // namespace verslab
