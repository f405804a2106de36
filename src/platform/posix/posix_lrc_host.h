// verslab-lrc's host on POSIX: files by their names, each .lrc made in the
// target's folder (unnamed where the file system allows), standard error
// for messages.
#pragma once

#include "platform/lrc_host.h"

namespace verslab {

class PosixLrcHost final : public LrcHost {
 public:
  // Installs the break handlers: SIGINT, SIGTERM, SIGHUP and SIGQUIT remove
  // the temporary file of the moment, write what WriteOnStop holds and end
  // the process by that signal.
  PosixLrcHost(int argc, char** argv);

  std::vector<std::string> Arguments() override;
  std::string_view NameSeparators() const override { return "/"; }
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
  int argc_;
  char** argv_;
  ConsoleTraits errorTraits_;
};

}  // namespace verslab
