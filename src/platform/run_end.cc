/*
 * Turns a RunEnd into a sequence of host calls, the last of which exits the process.
 */
#include "platform/run_end.h"

#include "platform/console.h"
#include "platform/failure_report.h"
#include "platform/host.h"

namespace verslab {

void InstallBreakHandlers() { host::InstallBreakHandlers(); }

void EndProcess(const RunEnd& end) {
  if (end.breakKey) {
    host::DropTypedAhead();
    // In the colour current at the break.
    static constexpr std::string_view kEcho[] = {"^C", console::LineEnd};
    host::WriteConsole(kEcho);
  }
  // After the echo, which keeps the run's colour, and before the report, which may reach the same
  // terminal.
  console::RestoreColour();
  if (end.failure) host::WriteStandardOutput(FailureReportLine(*end.failure).text());
  host::ExitProcess(end.status);
}

}  // namespace verslab
