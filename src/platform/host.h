// Everything a host gives the run: its arguments, the two files, the console,
// the report line and the end of the process; and, beside it, what it gives
// verslab-lrc's batch. One class per host implements each (posix/, win32/,
// the page's, a test's); none calls back into the run or the batch.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/block_reader.h"
#include "engine/lyric_writer.h"
#include "engine/status.h"

namespace verslab::timed {
class Transcoder;
}  // namespace verslab::timed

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

// Which file a name leads to (device and file number, volume and file
// index), for the hosts' same-file check; all zero for none.
struct FileIdentity {
  std::uint64_t volume = 0;
  std::uint64_t file = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

struct ConsoleTraits {
  bool terminal = false;   // a screen, on which a name's control bytes would act
  bool utf8Names = false;  // names are UTF-8 (the locale's, or the host's own form)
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

  // The scan ran to its end with this `LyricTrack` (0: no backslash). For a
  // host that says more of a lyric than its bytes; the tool's hosts do not.
  virtual void Scanned(std::uint16_t /*lyricTrack*/) {}
};

// verslab-lrc's host: its arguments, inputs read front to back, each .lrc
// replaced whole through a temporary file beside it, standard output and
// standard error, and the words' encodings.

// What a host call gave: nothing to say, or why it failed in the host's own
// words ("No such file or directory").
class [[nodiscard]] HostStatus {
 public:
  HostStatus() = default;
  static HostStatus Failed(std::string reason) { return HostStatus(std::move(reason)); }
  bool ok() const { return reason_.empty(); }
  const std::string& reason() const { return reason_; }

 private:
  explicit HostStatus(std::string reason) : reason_(reason.empty() ? "failed" : std::move(reason)) {}
  std::string reason_;
};

// A karaoke file open for reading; never written.
class TimedInput {
 public:
  virtual ~TimedInput() = default;
  // Up to `into.size()` bytes into `into`; `got` is 0 only at the end.
  virtual HostStatus Read(std::span<std::uint8_t> into, std::size_t& got) = 0;
};

// Where an .lrc goes. For a file: a new file beside the target name, which
// replaces the target only at Commit; destroyed uncommitted, or the process
// stopped by a break, it leaves no trace: the target stays as it was. For a
// device or a pipe: the device itself, written into as it comes.
class Replacement {
 public:
  virtual ~Replacement() = default;
  virtual HostStatus Write(std::string_view bytes) = 0;
  // A file: onto the disk, closed, and renamed over the target in one step.
  // A device: closed.
  virtual HostStatus Commit() = 0;
};

// What stands at a target name.
enum class TargetEntry {
  kNone,       // nothing: the name is free
  kExisting,   // a file (or anything else) that replacing would lose
  kTheInput,   // the input itself, by another name or a link
  kDevice,     // a device or a pipe: written into, as a shell's ">" does;
               // never replaced, which would take it from everyone
};

class LrcHost {
 public:
  virtual ~LrcHost() = default;

  // The command line's arguments after the program's name.
  virtual std::vector<std::string> Arguments() = 0;
  // The characters that end a component of a name ("/" on POSIX).
  virtual std::string_view NameSeparators() const = 0;

  virtual HostStatus OpenInput(const std::string& name, std::unique_ptr<TimedInput>& input) = 0;
  // What `target` leads to, told apart from the open `input`. A link there
  // is the entry itself, replaced and never written through, unless
  // `followLinks` (a name the user gave), where a link to a device or pipe
  // is that device: /dev/stdout on a pipe has no path of its own.
  virtual TargetEntry LookUp(const std::string& target, const TimedInput& input, bool followLinks) = 0;
  // The file that the links of `name` lead to, or `name` where they lead to
  // no file.
  virtual std::string FollowLinks(const std::string& name) = 0;
  virtual HostStatus CreateReplacement(const std::string& target, std::unique_ptr<Replacement>& replacement) = 0;
  // The device or pipe that LookUp found at `target`, open for writing.
  virtual HostStatus OpenDevice(const std::string& target, std::unique_ptr<Replacement>& device) = 0;
  virtual HostStatus WriteStandardOutput(std::string_view bytes) = 0;

  // Standard error: whether it is a terminal, on which a name's control
  // bytes would act, and whether names are UTF-8 there.
  virtual bool ErrorsOnTerminal() const = 0;
  virtual bool Utf8Names() const = 0;
  // The pieces in order, as one write where the host can; never fails the
  // batch: what cannot be shown is dropped.
  virtual void WriteError(std::span<const std::string_view> pieces) = 0;

  // The converter from the encoding `name`; null when the host knows no such
  // encoding.
  virtual std::unique_ptr<timed::Transcoder> TranscoderNamed(std::string_view name) = 0;
  // What a look at words whose encoding nobody named found: their
  // converter, or none and the name of an encoding the host cannot convert
  // (taken as the fallback, such words would come out wrong).
  struct Detection {
    std::unique_ptr<timed::Transcoder> transcoder;
    std::string unconvertible;
  };
  // Picked by a look at `sample`, the words' raw bytes.
  virtual Detection TranscoderFor(std::string_view sample) = 0;
};

}  // namespace verslab
