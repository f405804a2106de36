// verslab-lrc's host on Windows: files by their names (any length, as
// verslab takes them), each .lrc through a temporary file beside it,
// standard error for messages.
#pragma once

#include "platform/lrc_host.h"

namespace verslab {

class Win32LrcHost final : public LrcHost {
 public:
  // Installs the console's break handler: Ctrl-C, Ctrl-Break and closing the
  // window remove the temporary file of the moment, write what WriteOnStop
  // holds and end the process as the system's own handler does
  // (STATUS_CONTROL_C_EXIT).
  Win32LrcHost(int argc, char** argv);

  std::vector<std::string> Arguments() override;
  std::string_view NameSeparators() const override { return "\\/"; }
  Opened<TimedInput> OpenInput(const std::string& name) override;
  Entry LookUp(const std::string& name, bool followLinks) override;
  std::string FollowLinks(const std::string& name) override;
  FolderOf OpenFolderOf(const std::string& name) override;
  Opened<Sink> OpenDevice(const std::string& name) override;
  HostStatus WriteStandardOutput(std::string_view bytes) override;
  FileIdentity StandardOutputIdentity() const override;
  ConsoleTraits ErrorTraits() const override { return errorTraits_; }
  void WriteError(std::span<const std::string_view> pieces) override;
  void WriteOnStop(std::string_view text) override;

 private:
  ConsoleTraits errorTraits_;
};

}  // namespace verslab
