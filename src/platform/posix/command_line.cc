// The shell's words, as they came.
#include "platform/posix/posix_host.h"
#include "platform/posix/shared.h"

namespace verslab {

std::vector<std::string> PosixHost::Arguments() { return posix::Arguments(argc_, argv_); }

}  // namespace verslab
