// verslab-lrc's host on POSIX: files by their names, each .lrc through a
// temporary file beside it, standard error for messages.
#pragma once

#include "platform/host.h"

namespace verslab {

class PosixLrcHost final : public LrcHost {
 public:
  // Installs the break handlers: SIGINT, SIGTERM, SIGHUP and SIGQUIT remove
  // the temporary file of the moment and end the process by that signal.
  PosixLrcHost(int argc, char** argv);

  std::vector<std::string> Arguments() override;
  std::string_view NameSeparators() const override { return "/"; }
  HostStatus OpenInput(const std::string& name, std::unique_ptr<TimedInput>& input) override;
  TargetEntry LookUp(const std::string& target, const TimedInput& input, bool followLinks) override;
  std::string FollowLinks(const std::string& name) override;
  HostStatus CreateReplacement(const std::string& target, std::unique_ptr<Replacement>& replacement) override;
  HostStatus OpenDevice(const std::string& target, std::unique_ptr<Replacement>& device) override;
  HostStatus WriteStandardOutput(std::string_view bytes) override;
  bool ErrorsOnTerminal() const override { return errorsOnTerminal_; }
  bool Utf8Names() const override { return utf8Names_; }
  void WriteError(std::span<const std::string_view> pieces) override;
  std::unique_ptr<timed::Transcoder> TranscoderNamed(std::string_view name) override;
  Detection TranscoderFor(std::string_view sample) override;

 private:
  int argc_;
  char** argv_;
  bool errorsOnTerminal_ = false;
  bool utf8Names_ = false;
};

}  // namespace verslab
