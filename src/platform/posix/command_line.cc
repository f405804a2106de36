// The shell's words, as they came.
#include "platform/posix/posix_host.h"

namespace verslab {

std::vector<std::string> PosixHost::Arguments() {
  std::vector<std::string> args;
  for (int i = 1; i < argc_; ++i) args.emplace_back(argv_[i]);
  return args;
}

}  // namespace verslab
