#include "lrc/replacement.h"

#include <chrono>
#include <cstdint>
#include <utility>

namespace verslab::lrc {

std::string TemporaryLeaf(unsigned attempt) {
  // One case of letters: on Windows two names that differ by case alone are
  // one name.
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  const auto now = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                   static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
  std::uint64_t mix = now ^ (std::uint64_t{attempt} * 0x9E3779B97F4A7C15u);
  std::string leaf = ".verslab-lrc-";
  for (int i = 0; i < 6; ++i) {
    mix = mix * 6364136223846793005u + 1442695040888963407u;
    leaf += kLetters[(mix >> 33) % (sizeof kLetters - 1)];
  }
  return leaf;
}

Opened<Replacement> Replacement::Begin(LrcFiles& files, const std::string& target) {
  FolderOf where = files.OpenFolderOf(target);
  if (!where.status.ok()) return Opened<Replacement>::Failed(std::move(where.status));
  Opened<NewFile> unnamed = where.folder->CreateUnnamed();
  if (unnamed.status.ok()) {
    return {std::unique_ptr<Replacement>(
                new Replacement(std::move(where.folder), std::move(where.leaf), std::move(unnamed.it), {})),
            {}};
  }
  if (!unnamed.status.unsupported()) return Opened<Replacement>::Failed(std::move(unnamed.status));
  HostStatus taken;
  for (unsigned attempt = 0; attempt < kTemporaryTries; ++attempt) {
    std::string leaf = TemporaryLeaf(attempt);
    Opened<NewFile> named = where.folder->CreateNamed(leaf);
    if (named.status.exists()) {
      taken = std::move(named.status);
      continue;
    }
    if (!named.status.ok()) return Opened<Replacement>::Failed(std::move(named.status));
    return {std::unique_ptr<Replacement>(new Replacement(std::move(where.folder), std::move(where.leaf),
                                                         std::move(named.it), std::move(leaf))),
            {}};
  }
  return Opened<Replacement>::Failed(std::move(taken));
}

Replacement::Replacement(std::unique_ptr<TargetFolder> folder, std::string target, std::unique_ptr<NewFile> file,
                         std::string temporary)
    : folder_(std::move(folder)),
      target_(std::move(target)),
      file_(std::move(file)),
      temporary_(std::move(temporary)),
      identity_(file_->Identity()) {}

Replacement::~Replacement() {
  // Closed first: some systems remove no file that is open.
  file_.reset();
  if (!placed_ && !temporary_.empty()) folder_->Remove(temporary_);
}

HostStatus Replacement::LinkTemporary() {
  HostStatus taken;
  for (unsigned attempt = 0; attempt < kTemporaryTries; ++attempt) {
    std::string leaf = TemporaryLeaf(attempt);
    HostStatus linked = file_->Link(leaf, true);
    if (linked.exists()) {
      taken = std::move(linked);
      continue;
    }
    if (linked.ok()) temporary_ = std::move(leaf);
    return linked;
  }
  return taken;
}

HostStatus Replacement::Commit(bool replace) {
  // On the disk before the name, so that a crash of the system leaves the
  // old file or the whole new one: the name can reach the disk first.
  if (HostStatus s = file_->Sync(); !s.ok()) return s;
  if (temporary_.empty() && !replace) {
    // A link never replaces: the name is taken at this moment or it is not.
    if (HostStatus s = file_->Link(target_, false); !s.ok()) return s;
    placed_ = true;
    if (HostStatus s = file_->Close(); !s.ok()) {
      folder_->Remove(target_);
      return s;
    }
    return {};
  }
  if (temporary_.empty()) {
    if (HostStatus s = LinkTemporary(); !s.ok()) return s;
  }
  if (HostStatus s = file_->Close(); !s.ok()) return s;
  if (HostStatus s = folder_->Rename(temporary_, target_, replace); !s.ok()) return s;
  placed_ = true;
  return {};
}

}  // namespace verslab::lrc
