// What verslab-lrc's batch asks of a host, in small roles: its arguments,
// the files it reads and the folders it puts .lrc files in, and the two
// streams (the words' encodings are the engine's). A host supplies system
// calls only; what to make of them (when a file exists, how a temporary
// file becomes the .lrc) is the batch's.
// One class per host implements LrcHost (posix/, win32/, a test's).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/host_facts.h"

namespace verslab {

// What a host call gave: nothing to say, or why it failed in the host's own
// words ("No such file or directory"), telling apart the two failures the
// batch acts on: a name that is taken, and a call this system or file
// system does not have.
class [[nodiscard]] HostStatus {
 public:
  HostStatus() = default;
  static HostStatus Failed(std::string reason) { return {Kind::kFailed, std::move(reason)}; }
  static HostStatus Exists(std::string reason) { return {Kind::kExists, std::move(reason)}; }
  static HostStatus Unsupported(std::string reason) { return {Kind::kUnsupported, std::move(reason)}; }
  bool ok() const { return kind_ == Kind::kOk; }
  bool exists() const { return kind_ == Kind::kExists; }
  bool unsupported() const { return kind_ == Kind::kUnsupported; }
  const std::string& reason() const { return reason_; }

 private:
  enum class Kind { kOk, kFailed, kExists, kUnsupported };
  HostStatus(Kind kind, std::string reason) : kind_(kind), reason_(reason.empty() ? "failed" : std::move(reason)) {}
  Kind kind_ = Kind::kOk;
  std::string reason_;
};

// A thing a host opened or made, or why it could not.
template <typename T>
struct [[nodiscard]] Opened {
  std::unique_ptr<T> it;  // null unless status.ok()
  HostStatus status;
  static Opened Failed(HostStatus why) { return {nullptr, std::move(why)}; }
};

struct ReadResult {
  std::size_t bytes = 0;  // 0 only at the end, or on a failure
  HostStatus status;
};

// A karaoke file open for reading; never written.
class TimedInput {
 public:
  virtual ~TimedInput() = default;
  virtual ReadResult Read(std::span<std::uint8_t> into) = 0;
  virtual FileIdentity Identity() const = 0;
};

// Bytes out to something the batch opened.
class Sink {
 public:
  virtual ~Sink() = default;
  virtual HostStatus Write(std::string_view bytes) = 0;
  // Closed; the last word on whether every byte arrived.
  virtual HostStatus Close() = 0;
};

// A new file in a target's folder; destroyed open, it closes.
class NewFile : public Sink {
 public:
  // On the disk, so that a crash of the system after the file gets its
  // final name leaves it whole.
  virtual HostStatus Sync() = 0;
  // An unnamed file, still open, gets the name `leaf` in its folder; never
  // replaces (Exists). A `temporary` name a break removes too, as
  // CreateNamed's.
  virtual HostStatus Link(std::string_view leaf, bool temporary) = 0;
  virtual FileIdentity Identity() const = 0;
};

// The folder a target is in, open once, so that every name below is a leaf
// of that folder whatever becomes of the path to it.
class TargetFolder {
 public:
  virtual ~TargetFolder() = default;
  // A file without a name, which nothing outlives; Unsupported where the
  // system or the file system has none.
  virtual Opened<NewFile> CreateUnnamed() = 0;
  // A new file `leaf`, Exists when the name is taken. Until it is renamed
  // or removed, a break removes it too.
  virtual Opened<NewFile> CreateNamed(std::string_view leaf) = 0;
  // `from` becomes `to`, in one step; unless `replace`, only where nothing
  // has the name `to` at that moment (Exists).
  virtual HostStatus Rename(std::string_view from, std::string_view to, bool replace) = 0;
  virtual void Remove(std::string_view leaf) = 0;
};

struct FolderOf {
  std::unique_ptr<TargetFolder> folder;  // null unless status.ok()
  std::string leaf;                      // the name's last component, in the folder
  HostStatus status;
};

// What stands at a name.
enum class EntryKind {
  kNone,    // nothing: the name is free
  kFile,    // a file
  kFolder,  // a folder
  kLink,    // a link, as itself
  kDevice,  // a device, a pipe or a socket
};
struct Entry {
  EntryKind kind = EntryKind::kNone;
  // What the name leads to through its links; unknown when it leads nowhere.
  FileIdentity identity;
};

class ArgumentSource {
 public:
  virtual ~ArgumentSource() = default;
  // The command line's arguments after the program's name.
  virtual std::vector<std::string> Arguments() = 0;
};

class LrcFiles {
 public:
  virtual ~LrcFiles() = default;
  // The characters that end a component of a name ("/" on POSIX).
  virtual std::string_view NameSeparators() const = 0;
  virtual Opened<TimedInput> OpenInput(const std::string& name) = 0;
  // What stands at `name`: the entry itself, or with `followLinks` what its
  // links lead to (the link itself where they lead nowhere). Never opens it.
  virtual Entry LookUp(const std::string& name, bool followLinks) = 0;
  // The file that the links of `name` lead to; where the last link names
  // nothing, that name, which a new file would take (as a shell's ">"
  // makes it); else `name`.
  virtual std::string FollowLinks(const std::string& name) = 0;
  virtual FolderOf OpenFolderOf(const std::string& name) = 0;
  // The device or pipe at `name`, open for writing; never created or cut
  // short, and Exists where a file stands there by then.
  virtual Opened<Sink> OpenDevice(const std::string& name) = 0;
};

class OutputStream {
 public:
  virtual ~OutputStream() = default;
  virtual HostStatus WriteStandardOutput(std::string_view bytes) = 0;
  // What standard output is open on, so that a name that leads there is
  // written into it; unknown where it is closed or the host cannot tell.
  virtual FileIdentity StandardOutputIdentity() const = 0;
};

// Standard error, where messages and the progress line go.
class ErrorStream {
 public:
  virtual ~ErrorStream() = default;
  // Whether it is a terminal, on which a name's control bytes would act,
  // and whether names are UTF-8 there.
  virtual ConsoleTraits ErrorTraits() const = 0;
  // The pieces in order, as one write where the host can; never fails the
  // batch: what cannot be shown is dropped.
  virtual void WriteError(std::span<const std::string_view> pieces) = 0;
  // What a break writes before the process ends, so that no line is left
  // half drawn; empty for nothing. The text stays put until replaced.
  virtual void WriteOnStop(std::string_view text) = 0;
};

class LrcHost : public ArgumentSource,
                public LrcFiles,
                public OutputStream,
                public ErrorStream {};

}  // namespace verslab
