#include "engine/lyric_writer.h"

namespace verslab {

ErrorNumber LyricWriter::WriteBlock() {
  const std::size_t size = used_;
  // The block is gone whether or not the sink took it: nothing is retried.
  used_ = 0;
  return sink_.Write(block_.data(), size);
}

}  // namespace verslab
