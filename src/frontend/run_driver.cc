#include "frontend/run_driver.h"

#include <algorithm>
#include <new>

#include "engine/block_reader.h"
#include "engine/lyric_scanner.h"
#include "engine/lyric_writer.h"
#include "engine/status.h"
#include "frontend/usage_screen.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/run_end.h"

namespace verslab {

namespace {

constexpr std::string_view kKarExtension = "KAR";
constexpr std::string_view kTxtExtension = "txt";

bool IsSeparator(char c) { return static_cast<unsigned char>(c) <= 32; }

void EndIfFailed(const Status& status) {
  if (!status.ok()) EndRunWithReport(status);
}

[[noreturn]] void Run(std::span<const char* const> args) {
  const std::optional<std::string_view> parameter = FirstParameter(args);
  if (!parameter) {
    ShowUsage();
    EndRun(0);
  }
  const std::string inputName(*parameter);

  console::WriteLineEnd();
  console::WriteLine("Please wait !");

  if (!PassesExtensionTest(inputName)) {
    console::WriteLineEnd();
    console::WriteLine(" Please use .KAR extension !!!");
    console::WriteLineEnd();
    EndRun(0);
  }

  InputFile input;
  if (!input.Open(inputName)) {
    console::WriteLine("Can't open file ", inputName, " for read. ");
    EndRun(0);
  }

  const std::string outputName = OutputName(inputName);
  OutputFile output;
  if (!output.Create(outputName, input)) {
    console::WriteLine("Can't open file ", outputName, " for write. ");
    EndRun(0);
  }

  BlockReader reader(input);
  EndIfFailed(reader.OpenReader(inputName));
  LyricWriter writer(output);
  LyricScanner scanner(reader, writer);
  EndIfFailed(scanner.ScanTracks());
  EndIfFailed(scanner.WriteTrailer());
  reader.CloseReader();

  EndIfFailed(StepTest(input.Close(), Segment::kRunDriver));
  // The last, incomplete block goes out as part of closing the file.
  ErrorNumber closed = writer.Flush();
  if (closed == errors::kNone) closed = output.Close();
  EndIfFailed(StepTest(closed, Segment::kRunDriver));

  console::WriteLine(outputName, " file was created");
  EndRun(0);
}

}  // namespace

std::optional<std::string_view> FirstParameter(std::span<const char* const> args) {
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (!std::all_of(arg.begin(), arg.end(), IsSeparator)) return arg;
  }
  return std::nullopt;
}

bool PassesExtensionTest(std::string_view parameter) {
  if (parameter.size() < kKarExtension.size()) return false;
  const std::string_view last = parameter.substr(parameter.size() - kKarExtension.size());
  return std::equal(last.begin(), last.end(), kKarExtension.begin(), [](char c, char want) {
    return (c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c) == want;
  });
}

std::string OutputName(std::string_view parameter) {
  std::string name(parameter.substr(0, parameter.size() - std::min(parameter.size(), kTxtExtension.size())));
  return name.append(kTxtExtension);
}

void RunTool(std::span<const char* const> args) {
  InstallBreakHandlers();
  console::Open();
  try {
    Run(args);
  } catch (const std::bad_alloc&) {
    // Names and messages need a little memory too; when even that is
    // short, the run ends as when the block buffer cannot be had.
    EndRunWithReport(StepTest(errors::kNoMemory, Segment::kRunDriver));
  }
}

}  // namespace verslab
