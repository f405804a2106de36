// The break signals and the process's end on POSIX.
//
// SIGINT, SIGTERM and SIGHUP are the operating system's break: the run ends
// at once. SIGQUIT (Ctrl-\) is the break key. The handlers stay until the
// process ends, so that a signal during the failure report cannot take the
// report's status away. A signal the tool was started with ignored (nohup, a
// background job) stays ignored.
#include <signal.h>
#include <unistd.h>

#include <array>

#include "rules/numbers.h"
#include "platform/posix/posix_host.h"
#include "platform/posix/shared.h"

namespace verslab {

namespace {

constexpr std::array kStopSignals = {SIGINT, SIGTERM, SIGHUP};
constexpr int kBreakKeySignal = SIGQUIT;
// Ignored, so that a closed pipe or a file size limit comes back from the
// write as an error number instead of killing the run.
constexpr std::array kIgnoredSignals = {SIGPIPE, SIGXFSZ};

void OnStopSignal(int signal) {
  posix::RestoreStartingColour();
  // A shell stops its loop only for a child that died of SIGINT.
  if (signal == SIGINT) posix::DieBySignal(SIGINT);
  _exit(kBreakStatus);
}

void OnBreakKey(int) { posix::breakKeyPressed = true; }

void Install(int signal, void (*handler)(int)) { posix::InstallHandler(signal, handler, kStopSignals); }

}  // namespace

void posix::InstallBreakHandlers() {
  for (const int s : kStopSignals) Install(s, OnStopSignal);
  Install(kBreakKeySignal, OnBreakKey);
  for (const int s : kIgnoredSignals) Install(s, SIG_IGN);
}

PosixHost::PosixHost(int argc, char** argv) : argc_(argc), argv_(argv) {
  posix::InstallBreakHandlers();
  traits_ = posix::OpenConsole(colours_);
}

void PosixHost::EndProcess(int status) { _exit(status & 0xFF); }

}  // namespace verslab
