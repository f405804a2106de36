// Everything a host gives the run: its arguments, the two files, the console,
// the report line and the end of the process. One class per host implements
// it (posix/, win32/, the page's, a test's); none calls back into the run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/block_reader.h"
#include "engine/lyric_writer.h"
#include "engine/status.h"
#include "platform/host_facts.h"

namespace verslab {

// Whether the break key came since the last console write.
enum class [[nodiscard]] AfterWrite { kGoOn, kBreakKey };

// The karaoke MIDI file, open for reading.
class InputFile : public InputSource {
 public:
  virtual ErrorNumber Close() = 0;
};

// The lyric text file, created empty.
class LyricFile : public TextSink {
 public:
  virtual ErrorNumber Close() = 0;
};

class Host {
 public:
  virtual ~Host() = default;

  // The command line's arguments after the program's name.
  virtual std::vector<std::string> Arguments() = 0;

  // The file `name`, unchanged, for reading; null when it cannot be opened or
  // is a directory. The host keeps it until the process ends.
  virtual InputFile* OpenInput(const std::string& name) = 0;
  // `name` created or truncated to length 0; null when it cannot be, and when
  // it leads to the open input itself, which must never be lost.
  virtual LyricFile* CreateLyric(const std::string& name) = 0;

  virtual ConsoleTraits Console() const = 0;
  // Writes the pieces in order, as one write where the host can; allocates
  // nothing and never fails a run: what cannot be shown is dropped.
  virtual AfterWrite WriteConsole(std::span<const std::string_view> pieces) = 0;
  // Foreground n (0..15) of the PC palette; nothing where the console shows
  // no colours.
  virtual void SetForeground(std::uint8_t n) = 0;
  // Back to the colour found at start, if one was set.
  virtual void RestoreColour() = 0;
  // Drops the keys typed ahead, where the run may; never stops the run.
  virtual void DropTypedAhead() = 0;

  // The failure report's way out, the standard output stream; fails silently.
  virtual void WriteReport(std::string_view line) = 0;
  // Ends the process with `status` where the host has one to end.
  virtual void EndProcess(int status) = 0;

};

}  // namespace verslab
