// What a host gives verslab-lrc: its arguments, inputs read front to back,
// each .lrc replaced whole through a temporary file beside it, standard
// output and standard error, and the words' encodings. One class per host
// implements it (posix/, win32/, a test's); none calls back into the batch.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "timed/timed_lyric.h"

namespace verslab {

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

// A new file beside a target name, which replaces the target only at
// Commit. Destroyed uncommitted, or the process stopped by a break, it
// leaves no trace: the target stays as it was.
class Replacement {
 public:
  virtual ~Replacement() = default;
  virtual HostStatus Write(std::string_view bytes) = 0;
  // Onto the disk, closed, and renamed over the target in one step.
  virtual HostStatus Commit() = 0;
};

// What stands at a target name.
enum class TargetEntry {
  kNone,       // nothing: the name is free
  kExisting,   // a file (or anything else) that replacing would lose
  kTheInput,   // the input itself, by another name or a link
};

class LrcHost {
 public:
  virtual ~LrcHost() = default;

  // The command line's arguments after the program's name.
  virtual std::vector<std::string> Arguments() = 0;
  // The characters that end a component of a name ("/" on POSIX).
  virtual std::string_view NameSeparators() const = 0;

  virtual HostStatus OpenInput(const std::string& name, std::unique_ptr<TimedInput>& input) = 0;
  // What `target` leads to, told apart from the open `input`.
  virtual TargetEntry LookUp(const std::string& target, const TimedInput& input) = 0;
  virtual HostStatus CreateReplacement(const std::string& target, std::unique_ptr<Replacement>& replacement) = 0;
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
  // The converter for words whose encoding nobody named, picked by a look
  // at `sample`, their raw bytes. Never null.
  virtual std::unique_ptr<timed::Transcoder> TranscoderFor(std::string_view sample) = 0;
};

}  // namespace verslab
