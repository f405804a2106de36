// The POSIX host: the shell's words as arguments, files by descriptor, the
// controlling terminal (else standard error) as the console, signals as the
// break requests.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "platform/host.h"

namespace verslab {

class PosixInput final : public InputFile {
 public:
  // False when `name` cannot be opened for reading or is a directory. Names
  // of any length are accepted.
  bool Open(const std::string& name);
  ReadOutcome ReadUpTo(std::uint8_t* into, std::size_t count) override;
  std::uint64_t RecordedSize() override;
  ErrorNumber Close() override;

  const FileIdentity& Identity() const { return identity_; }

 private:
  std::string name_;
  int fd_ = -1;
  FileIdentity identity_;
};

class PosixLyricFile final : public LyricFile {
 public:
  // See Host::CreateLyric. Two runs on one lyric file take turns: the second
  // waits until the first has closed it.
  bool Create(const std::string& name, const PosixInput& input);
  ErrorNumber Write(const std::uint8_t* data, std::size_t size) override;
  ErrorNumber Close() override;

 private:
  int fd_ = -1;
};

// One per process: it installs the break handlers and opens the console.
class PosixHost final : public Host {
 public:
  PosixHost(int argc, char** argv);

  std::vector<std::string> Arguments() override;
  InputFile* OpenInput(const std::string& name) override;
  LyricFile* CreateLyric(const std::string& name) override;
  ConsoleTraits Console() const override { return traits_; }
  AfterWrite WriteConsole(std::span<const std::string_view> pieces) override;
  void SetForeground(std::uint8_t n) override;
  void RestoreColour() override;
  void DropTypedAhead() override;
  void WriteReport(std::string_view line) override;
  [[noreturn]] void EndProcess(int status) override;

 private:
  int argc_;
  char** argv_;
  ConsoleTraits traits_;
  bool colours_ = false;
  PosixInput input_;
  PosixLyricFile lyric_;
};

namespace posix {

// Set by the break key's handler, taken by the next console write.
extern std::atomic<bool> breakKeyPressed;
static_assert(std::atomic<bool>::is_always_lock_free, "touched by a signal handler");

// Back to the colour found at start, if one was set: what the stop signals'
// handler does before it ends the run. Async-signal-safe.
void RestoreStartingColour();

void InstallBreakHandlers();
// The console's traits, and whether it shows colours.
ConsoleTraits OpenConsole(bool& colours);

}  // namespace posix

}  // namespace verslab
