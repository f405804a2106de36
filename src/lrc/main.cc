#include "lrc/batch.h"

#ifdef _WIN32
#include "platform/win32/win32_lrc_host.h"
using ThisHost = verslab::Win32LrcHost;
#else
#include "platform/posix/posix_lrc_host.h"
using ThisHost = verslab::PosixLrcHost;
#endif

int main(int argc, char** argv) {
  ThisHost host(argc, argv);
  return verslab::lrc::RunBatch(host);
}
