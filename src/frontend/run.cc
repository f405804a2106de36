#include "frontend/run.h"

#include <array>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "engine/block_reader.h"
#include "engine/lyric_scanner.h"
#include "engine/lyric_writer.h"
#include "engine/status.h"
#include "frontend/console_text.h"
#include "frontend/usage_screen.h"
#include "rules/failure_report.h"
#include "rules/naming.h"
#include "rules/numbers.h"
#include "rules/texts.h"

namespace verslab {

namespace {

constexpr Unit kUnit = Unit::kRun;
using Step = Steps<kUnit>;

struct RunEnd {
  int status = 0;
  std::optional<Status> failure;  // a failed step: its report is written
  bool breakKey = false;          // the break key: "^C" is written
  std::uint16_t lyricTrack = 0;   // once the scan ran to its end

  static RunEnd Ok() { return {}; }
  static RunEnd Failed(const Status& failed) { return {failed.number(), failed, false}; }
  static RunEnd BreakKey() { return {kBreakStatus, std::nullopt, true}; }
};

RunEnd After(AfterWrite written) { return written == AfterWrite::kBreakKey ? RunEnd::BreakKey() : RunEnd::Ok(); }

bool BreakKeyCame(AfterWrite written) { return written == AfterWrite::kBreakKey; }

RunEnd RunSteps(Host& host) {
  ConsoleText console(host);
  const std::vector<std::string> args = host.Arguments();
  const std::optional<std::string_view> parameter = FirstParameter(args);
  if (!parameter) return After(ShowUsage(console));
  const std::string inputName(*parameter);

  if (BreakKeyCame(console.WriteLine())) return RunEnd::BreakKey();
  if (BreakKeyCame(console.WriteLine(messages::kPleaseWait))) return RunEnd::BreakKey();

  if (!PassesExtensionTest(inputName)) {
    if (BreakKeyCame(console.WriteLine())) return RunEnd::BreakKey();
    if (BreakKeyCame(console.WriteLine(messages::kUseKarExtension))) return RunEnd::BreakKey();
    return After(console.WriteLine());
  }

  InputFile* const input = host.OpenInput(inputName);
  if (input == nullptr) return After(console.WriteNameLine(messages::kCantOpen, inputName, messages::kForRead));

  const std::string outputName = OutputName(inputName);
  LyricFile* const output = host.CreateLyric(outputName);
  if (output == nullptr) return After(console.WriteNameLine(messages::kCantOpen, outputName, messages::kForWrite));

  BlockReader reader(*input);
  LyricWriter writer(*output);
  LyricScanner scanner(reader, writer);
  if (Status s = ExtractLyric(reader, scanner); !s.ok()) return RunEnd::Failed(s);
  const auto scanned = [&](RunEnd end) {
    end.lyricTrack = scanner.LyricTrack();
    return end;
  };

  if (Status s = StepTest(input->Close(), At<kUnit>(Step::kCloseInput)); !s.ok()) return scanned(RunEnd::Failed(s));
  // The last, incomplete block goes out as part of closing the file.
  ErrorNumber closed = writer.Flush();
  if (closed == errors::kNone) closed = output->Close();
  if (Status s = StepTest(closed, At<kUnit>(Step::kCloseLyric)); !s.ok()) return scanned(RunEnd::Failed(s));

  return scanned(After(console.WriteNameLine({}, outputName, messages::kWasCreated)));
}

Status ShortOfMemory() { return StepTest(errors::kNoMemory, At<kUnit>(Step::kNoMemory)); }

// The stop path: for the break key, the keys typed ahead are dropped and
// "^C" shown; the colour found at start comes back; after a failed step the
// report goes out; the process ends with the status.
void Stop(Host& host, const RunEnd& end) {
  if (end.breakKey) {
    host.DropTypedAhead();
    // In the colour current at the break.
    (void)host.WriteConsole(std::array{messages::kBreakEcho, messages::kLineEnd});
  }
  host.RestoreColour();
  if (end.failure) host.WriteReport(FailureReportLine(end.failure->number(), end.failure->where()).text());
  host.EndProcess(end.status);
}

// Names and messages need a little memory too; when even that is short, the
// run ends as when the block buffer cannot be had. It ends at the failed
// allocation, not by std::bad_alloc: where memory was short from the start,
// the C++ runtime has no reserve to throw from, and the throw would end the
// process in std::terminate.
Host* runningHost = nullptr;
bool stopped = false;

void StopShortOfMemory() {
  stopped = true;
  Stop(*runningHost, RunEnd::Failed(ShortOfMemory()));
  // A host whose end returns (the page's, a test's) unwinds the run.
  throw std::bad_alloc();
}

}  // namespace

RunFacts Run(Host& host) {
  runningHost = &host;
  stopped = false;
  const std::new_handler previous = std::set_new_handler(StopShortOfMemory);
  RunEnd end;
  try {
    end = RunSteps(host);
  } catch (const std::bad_alloc&) {
    end = RunEnd::Failed(ShortOfMemory());
  }
  std::set_new_handler(previous);
  runningHost = nullptr;
  if (!stopped) Stop(host, end);
  return {end.lyricTrack};
}

}  // namespace verslab
