// verslab-lrc's host on Windows: files by their names (any length, as
// verslab takes them), each .lrc through a temporary file beside it,
// standard error for messages.
#pragma once

#include "platform/host.h"

namespace verslab {

class Win32LrcHost final : public LrcHost {
 public:
  // Installs the console's break handler: Ctrl-C, Ctrl-Break and closing the
  // window remove the temporary file of the moment and end the process as
  // the system's own handler does (STATUS_CONTROL_C_EXIT).
  Win32LrcHost(int argc, char** argv);

  std::vector<std::string> Arguments() override;
  std::string_view NameSeparators() const override { return "\\/"; }
  HostStatus OpenInput(const std::string& name, std::unique_ptr<TimedInput>& input) override;
  TargetEntry LookUp(const std::string& target, const TimedInput& input, bool followLinks) override;
  std::string FollowLinks(const std::string& name) override;
  HostStatus CreateReplacement(const std::string& target, std::unique_ptr<Replacement>& replacement) override;
  HostStatus OpenDevice(const std::string& target, std::unique_ptr<Replacement>& device) override;
  HostStatus WriteStandardOutput(std::string_view bytes) override;
  bool ErrorsOnTerminal() const override { return errorsOnConsole_; }
  bool Utf8Names() const override { return true; }
  void WriteError(std::span<const std::string_view> pieces) override;
  std::unique_ptr<timed::Transcoder> TranscoderNamed(std::string_view name) override;
  Detection TranscoderFor(std::string_view sample) override;

 private:
  bool errorsOnConsole_ = false;
};

}  // namespace verslab
