#include "engine/lyric_writer.h"

namespace verslab {

ErrorNumber LyricWriter::PutLineEnd() { return PutText("\r\n"); }

ErrorNumber LyricWriter::PutText(std::string_view text) {
  for (const char c : text) {
    if (const ErrorNumber e = PutByte(static_cast<std::uint8_t>(c)); e != errors::kNone) return e;
  }
  return errors::kNone;
}

ErrorNumber LyricWriter::WriteBlock() {
  const std::size_t size = used_;
  // The block is gone whether or not the sink took it: nothing is retried.
  used_ = 0;
  return sink_.Write(block_.data(), size);
}

}  // namespace verslab
