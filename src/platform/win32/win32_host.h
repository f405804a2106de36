// The Windows host: the Unicode command line as arguments, files by handle
// under their full names, the console window (else standard error) as the
// console, the console's control events as the break requests.
#pragma once

#include <cstdint>
#include <string>

#include "platform/host.h"

namespace verslab {

class Win32Input final : public InputFile {
 public:
  Win32Input() = default;
  Win32Input(const Win32Input&) = delete;
  Win32Input& operator=(const Win32Input&) = delete;

  // False when `name` cannot be opened for reading or is a directory. Names
  // of any length are accepted.
  bool Open(const std::string& name);
  ReadOutcome ReadUpTo(std::uint8_t* into, std::size_t count) override;
  std::uint64_t RecordedSize() override;
  ErrorNumber Close() override;

  const FileIdentity& Identity() const { return identity_; }

 private:
  std::wstring systemName_;
  void* file_ = nullptr;
  FileIdentity identity_;
};

class Win32LyricFile final : public LyricFile {
 public:
  Win32LyricFile() = default;
  Win32LyricFile(const Win32LyricFile&) = delete;
  Win32LyricFile& operator=(const Win32LyricFile&) = delete;

  // See Host::CreateLyric. Two runs on one lyric file take turns: the second
  // waits until the first has closed it.
  bool Create(const std::string& name, const Win32Input& input);
  ErrorNumber Write(const std::uint8_t* data, std::size_t size) override;
  ErrorNumber Close() override;

 private:
  void* file_ = nullptr;
};

// One per process: it installs the break handler, has critical errors fail
// at once, and opens the console.
class Win32Host final : public Host {
 public:
  Win32Host(int argc, char** argv);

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
  ConsoleTraits traits_;
  Win32Input input_;
  Win32LyricFile lyric_;
};

}  // namespace verslab
