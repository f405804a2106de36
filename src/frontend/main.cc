#include "frontend/run.h"

#ifdef _WIN32
#include "platform/win32/win32_host.h"
using ThisHost = verslab::Win32Host;
#else
#include "platform/posix/posix_host.h"
using ThisHost = verslab::PosixHost;
#endif

int main(int argc, char** argv) {
  ThisHost host(argc, argv);
  verslab::Run(host);
}
