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
#include "frontend/messages.h"
#include "frontend/naming.h"
#include "frontend/usage_screen.h"
#include "platform/failure_report.h"
#include "platform/error_numbers.h"

namespace verslab {

namespace {

struct RunEnd {
  int status = 0;
  std::optional<Status> failure;  // a failed step: its report is written
  bool breakKey = false;          // the break key: "^C" is written

  static RunEnd Ok() { return {}; }
  static RunEnd Failed(const Status& failed) { return {failed.number(), failed, false}; }
  static RunEnd BreakKey() { return {kBreakStatus, std::nullopt, true}; }
};

RunEnd After(AfterWrite written) { return written == AfterWrite::kBreakKey ? RunEnd::BreakKey() : RunEnd::Ok(); }

bool Broken(AfterWrite written) { return written == AfterWrite::kBreakKey; }

RunEnd Steps(Host& host) {
  ConsoleText console(host);
  const std::vector<std::string> args = host.Arguments();
  const std::optional<std::string_view> parameter = FirstParameter(args);
  if (!parameter) return After(ShowUsage(console));
  const std::string inputName(*parameter);

  if (Broken(console.WriteLine())) return RunEnd::BreakKey();
  if (Broken(console.WriteLine(messages::kPleaseWait))) return RunEnd::BreakKey();

  if (!PassesExtensionTest(inputName)) {
    if (Broken(console.WriteLine())) return RunEnd::BreakKey();
    if (Broken(console.WriteLine(messages::kUseKarExtension))) return RunEnd::BreakKey();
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
  host.Scanned(scanner.LyricTrack());

  if (Status s = StepTest(input->Close()); !s.ok()) return RunEnd::Failed(s);
  // The last, incomplete block goes out as part of closing the file.
  ErrorNumber closed = writer.Flush();
  if (closed == errors::kNone) closed = output->Close();
  if (Status s = StepTest(closed); !s.ok()) return RunEnd::Failed(s);

  return After(console.WriteNameLine({}, outputName, messages::kWasCreated));
}

RunEnd Guarded(Host& host) {
  try {
    return Steps(host);
  } catch (const std::bad_alloc&) {
    // Names and messages need a little memory too; when even that is
    // short, the run ends as when the block buffer cannot be had.
    return RunEnd::Failed(StepTest(errors::kNoMemory));
  }
}

}  // namespace

void Run(Host& host) {
  const RunEnd end = Guarded(host);
  if (end.breakKey) {
    host.DropTypedAhead();
    // In the colour current at the break.
    (void)host.WriteConsole(std::array{messages::kBreakEcho, messages::kLineEnd});
  }
  host.RestoreColour();
  if (end.failure) host.WriteReport(FailureReportLine(*end.failure).text());
  host.EndProcess(end.status);
}

}  // namespace verslab
