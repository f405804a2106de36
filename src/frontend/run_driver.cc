#include "frontend/run_driver.h"

#include <new>
#include <string>
#include <vector>

#include "engine/block_reader.h"
#include "engine/lyric_scanner.h"
#include "engine/lyric_writer.h"
#include "engine/status.h"
#include "frontend/messages.h"
#include "frontend/naming.h"
#include "frontend/usage_screen.h"
#include "platform/command_line.h"
#include "platform/console.h"
#include "platform/files.h"

namespace verslab {

namespace {

using console::AfterWrite;

bool Broken(AfterWrite written) { return written == AfterWrite::kBreakKey; }

RunEnd Run(const std::vector<std::string>& args) {
  const std::optional<std::string_view> parameter = FirstParameter(args);
  if (!parameter) return Broken(ShowUsage()) ? RunEnd::BreakKey() : RunEnd::Ok();
  const std::string inputName(*parameter);

  if (Broken(console::WriteLine())) return RunEnd::BreakKey();
  if (Broken(console::WriteLine(messages::kPleaseWait))) return RunEnd::BreakKey();

  if (!PassesExtensionTest(inputName)) {
    if (Broken(console::WriteLine())) return RunEnd::BreakKey();
    if (Broken(console::WriteLine(messages::kUseKarExtension))) return RunEnd::BreakKey();
    return Broken(console::WriteLine()) ? RunEnd::BreakKey() : RunEnd::Ok();
  }

  InputFile input;
  if (!input.Open(inputName)) {
    const AfterWrite said = console::WriteNameLine(messages::kCantOpen, inputName, messages::kForRead);
    return Broken(said) ? RunEnd::BreakKey() : RunEnd::Ok();
  }

  const std::string outputName = OutputName(inputName);
  OutputFile output;
  if (!output.Create(outputName, input)) {
    const AfterWrite said = console::WriteNameLine(messages::kCantOpen, outputName, messages::kForWrite);
    return Broken(said) ? RunEnd::BreakKey() : RunEnd::Ok();
  }

  BlockReader reader(input);
  LyricWriter writer(output);
  LyricScanner scanner(reader, writer);
  if (Status s = ExtractLyric(reader, scanner, inputName); !s.ok()) return RunEnd::Failed(s);

  if (Status s = StepTest(input.Close()); !s.ok()) return RunEnd::Failed(s);
  // The last, incomplete block goes out as part of closing the file.
  ErrorNumber closed = writer.Flush();
  if (closed == errors::kNone) closed = output.Close();
  if (Status s = StepTest(closed); !s.ok()) return RunEnd::Failed(s);

  const AfterWrite said = console::WriteNameLine({}, outputName, messages::kWasCreated);
  return Broken(said) ? RunEnd::BreakKey() : RunEnd::Ok();
}

}  // namespace

RunEnd RunTool(int argc, char** argv) {
  InstallBreakHandlers();
  console::Open();
  // Names and messages need a little memory too; when even that is short,
  // the run ends as when the block buffer cannot be had. It ends at the
  // failed allocation, not by std::bad_alloc: where memory was short at
  // start-up the C++ runtime has no reserve to throw from, and a throw
  // would end the process in std::terminate.
  std::set_new_handler([] { EndProcess(RunEnd::Failed(StepTest(errors::kNoMemory))); });
  return Run(CommandLineArguments(argc, argv));
}

}  // namespace verslab
