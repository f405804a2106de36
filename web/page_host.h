// The page's host for the console tool's run: the file read through the
// worker's JavaScript (Module.host), the lyric handed back to it block by
// block, the console text kept for the card. Every block read is shown to a
// tap as well, so that one read of the file serves the timed lyric too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"

namespace verslab::page {

// Reads the file as the worker hands it over; the bytes already read are
// never asked for again.
ReadOutcome ReadFromHost(std::uint8_t* into, std::size_t count);

// Sees every block of the file as it is read, front to back.
class BlockTap {
 public:
  virtual ~BlockTap() = default;
  virtual void Take(std::span<const std::uint8_t> block) = 0;
};

// Why a lyric that ran to its end came out empty.
enum class EmptyLyric { kNotEmpty, kNoMarks, kLyricEventsOnly, kNoWords };

class PageInput final : public InputFile {
 public:
  PageInput(std::uint64_t size, BlockTap& tap) : size_(size), tap_(tap) {}

  ReadOutcome ReadUpTo(std::uint8_t* into, std::size_t count) override;
  // The File's size stands for the directory entry's.
  std::uint64_t RecordedSize() override { return size_; }
  ErrorNumber Close() override { return errors::kNone; }

  bool SawLyricEvent() const { return sawLyricEvent_; }

 private:
  void NoteLyricEvents(const std::uint8_t* data, std::size_t size);

  std::uint64_t size_;
  BlockTap& tap_;
  bool sawLyricEvent_ = false;
  bool lastWasFF_ = false;
};

// Hands every block on to the worker, which always takes it; keeps the
// first `kHeadBytes` to be shown and counts the lines as they go by.
class PageLyric final : public LyricFile {
 public:
  // As much of the lyric as a card shows: its first 1,000 lines fit in it
  // unless they are long ones.
  static constexpr std::size_t kHeadBytes = 256 << 10;

  ErrorNumber Write(const std::uint8_t* data, std::size_t size) override;
  ErrorNumber Close() override { return errors::kNone; }

  std::uint64_t Stored() const { return stored_; }
  std::string_view Head() const { return head_; }
  // As splitting at each CR LF counts them, less an empty piece after the last.
  std::uint64_t Lines() const { return lineEnds_ + (stored_ > 0 && !endsWithLineEnd_ ? 1 : 0); }

 private:
  std::uint64_t stored_ = 0;
  std::string head_;
  std::uint64_t lineEnds_ = 0;
  bool lastWasCR_ = false;
  bool endsWithLineEnd_ = false;
};

class PageHost final : public Host {
 public:
  PageHost(std::string name, std::uint64_t size, BlockTap& tap) : name_(std::move(name)), input_(size, tap) {}

  std::vector<std::string> Arguments() override { return {name_}; }
  InputFile* OpenInput(const std::string&) override;
  LyricFile* CreateLyric(const std::string& name) override;
  // Shown to a person as a terminal shows it: names in their display form.
  ConsoleTraits Console() const override { return {true, true}; }
  AfterWrite WriteConsole(std::span<const std::string_view> pieces) override;
  // The usage screen never shows (a picked file always has a name), so no
  // colour is ever set; no keys are typed ahead.
  void SetForeground(std::uint8_t) override {}
  void RestoreColour() override {}
  void DropTypedAhead() override {}
  void WriteReport(std::string_view line) override { report_ = line; }
  void EndProcess(int status) override { status_ = status; }

  // Whether the file can be read: the run opens it only when its name
  // passes the extension test, and the timed lyric reads it whatever its name.
  bool Readable();
  int ExitStatus() const { return status_; }
  const std::string& ConsoleText() const { return console_; }
  const std::string& Report() const { return report_; }
  // Null when the console tool would leave no lyric file.
  const std::string* LyricName() const { return lyricFile_ ? &lyricName_ : nullptr; }
  const PageLyric& Lyric() const { return lyric_; }
  // `lyricTrack` as the run found it.
  EmptyLyric WhyEmpty(std::uint16_t lyricTrack) const;

 private:
  std::string name_;
  PageInput input_;
  PageLyric lyric_;
  bool openTried_ = false;
  bool opened_ = false;
  std::string lyricName_;
  bool lyricFile_ = false;
  std::string console_;
  std::string report_;
  int status_ = 0;
};

}  // namespace verslab::page
