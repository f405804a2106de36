// A static build has no system converter: iconv would load its converters
// at run time from the glibc it was built with, which the machine it runs on
// need not have. The built-in tables serve alone.
#include "platform/posix/posix_lrc_host.h"
#include "timed/timed_lyric.h"

namespace verslab {

std::unique_ptr<timed::Transcoder> SystemTranscoder(std::string_view) { return nullptr; }

}  // namespace verslab
