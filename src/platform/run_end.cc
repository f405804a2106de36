#include "platform/run_end.h"

#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdio>

#include "platform/console.h"
#include "platform/write_all.h"

namespace verslab {

namespace {

// The operating system's break signal, and the break key.
constexpr std::array kStopSignals = {SIGINT, SIGTERM, SIGHUP};
constexpr int kBreakKeySignal = SIGQUIT;
// Ignored, so that a closed pipe or a file size limit comes back from the
// write as an error number instead of killing the run.
constexpr std::array kIgnoredSignals = {SIGPIPE, SIGXFSZ};

struct SavedAction {
  int signal;
  struct sigaction action;
};
std::array<SavedAction, kStopSignals.size() + 1 + kIgnoredSignals.size()> saved{};
std::size_t savedCount = 0;

void OnStopSignal(int) {
  console::RestoreColour();
  _exit(kBreakStatus);
}

void OnBreakKey(int) { console::RequestBreak(); }

void Install(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;  // a break never shows up as EINTR
  SavedAction& slot = saved[savedCount];
  if (sigaction(signal, &action, &slot.action) == 0) {
    slot.signal = signal;
    ++savedCount;
  }
}

void RestoreHandlers() {
  while (savedCount > 0) {
    --savedCount;
    sigaction(saved[savedCount].signal, &saved[savedCount].action, nullptr);
  }
}

// What every end does before its own last words.
void LeaveRun() {
  console::RestoreColour();
  RestoreHandlers();
}

}  // namespace

void InstallBreakHandlers() {
  for (const int s : kStopSignals) Install(s, OnStopSignal);
  Install(kBreakKeySignal, OnBreakKey);
  for (const int s : kIgnoredSignals) Install(s, SIG_IGN);
}

void EndRun(int status) {
  LeaveRun();
  _exit(status);
}

FailureReportLine::FailureReportLine(const Status& failed) {
  const int size = std::snprintf(text_.data(), text_.size(), "Runtime error %03u at %04X:%04X.\r\n",
                                 static_cast<unsigned>(failed.number()),
                                 static_cast<unsigned>(failed.where().segment),
                                 static_cast<unsigned>(failed.where().offset));
  size_ = size > 0 ? static_cast<std::size_t>(size) : 0;
}

void EndRunWithReport(const Status& failed) {
  LeaveRun();
  WriteAll(STDOUT_FILENO, {FailureReportLine(failed).text()});
  _exit(failed.number() & 0xFF);
}

}  // namespace verslab
