// How an .lrc takes its place, the same on every host: written into a new
// file in the target's folder (without a name where the system allows, so
// that nothing is left by a crash; else under a temporary name), on the
// disk before it gets the target's name, and given that name in one step
// that replaces nothing unless asked to. Destroyed before that, it leaves
// no trace.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/lrc_host.h"

namespace verslab::lrc {

class Replacement {
 public:
  // The new file for `target`, or why it could not be made.
  static Opened<Replacement> Begin(LrcFiles& files, const std::string& target);
  ~Replacement();
  Replacement(const Replacement&) = delete;
  Replacement& operator=(const Replacement&) = delete;

  HostStatus Write(std::string_view bytes) { return file_->Write(bytes); }
  // The file under the target's name. Unless `replace`, only where no file
  // has that name at this moment: Exists, and the file gone, where one has.
  HostStatus Commit(bool replace);
  // The file made, for telling it apart later.
  FileIdentity Identity() const { return identity_; }

 private:
  Replacement(std::unique_ptr<TargetFolder> folder, std::string target, std::unique_ptr<NewFile> file,
              std::string temporary);
  // The unnamed file under a temporary name of its own.
  HostStatus LinkTemporary();

  std::unique_ptr<TargetFolder> folder_;
  std::string target_;  // a leaf of the folder
  std::unique_ptr<NewFile> file_;
  std::string temporary_;  // empty while the file has no name
  FileIdentity identity_;
  bool placed_ = false;
};

// A name for a temporary file of the batch's, ".verslab-lrc-" and six
// letters from the clock and `attempt`; the host's exclusive creation
// settles two batches that pick one name at once.
std::string TemporaryLeaf(unsigned attempt);

// How many names a batch tries before it gives up on a folder.
inline constexpr unsigned kTemporaryTries = 100;

}  // namespace verslab::lrc
