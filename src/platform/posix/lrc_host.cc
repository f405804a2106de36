// verslab-lrc's files, streams and breaks on POSIX.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/posix/long_names.h"
#include "platform/posix/posix_host.h"
#include "platform/posix/posix_lrc_host.h"
#include "platform/posix/write_all.h"

namespace verslab {

namespace {

HostStatus Failed(int err) { return HostStatus::Failed(std::strerror(err)); }

// The temporary file of the moment, for the break handlers: at most one
// exists at a time, its folder and leaf owned by the Replacement that made
// it. The leaf is set last and taken first, so a handler never sees a leaf
// with another file's folder.
std::atomic<int> pendingFolder{AT_FDCWD};
std::atomic<const char*> pendingLeaf{nullptr};
static_assert(std::atomic<const char*>::is_always_lock_free && std::atomic<int>::is_always_lock_free);

constexpr std::array kStopSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
// Ignored, so that a closed pipe or a file size limit comes back from the
// write as a message instead of killing the batch.
constexpr std::array kIgnoredSignals = {SIGPIPE, SIGXFSZ};

// Only what is safe in a handler: unlink, then the signal's own end, so that
// a shell stops its loop too.
void OnStopSignal(int signal) {
  if (const char* leaf = pendingLeaf.exchange(nullptr)) unlinkat(pendingFolder.load(), leaf, 0);
  posix::DieBySignal(signal);
  _exit(128 + signal);
}

// Anything but a file, a folder or a link: a device, a pipe, a socket.
bool IsDevice(mode_t mode) { return !S_ISREG(mode) && !S_ISDIR(mode) && !S_ISLNK(mode); }

FileIdentity IdentityOf(const struct stat& st) {
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

class PosixTimedInput final : public TimedInput {
 public:
  PosixTimedInput(int fd, FileIdentity identity) : fd_(fd), identity_(identity) {}
  ~PosixTimedInput() override { close(fd_); }
  PosixTimedInput(const PosixTimedInput&) = delete;
  PosixTimedInput& operator=(const PosixTimedInput&) = delete;

  HostStatus Read(std::span<std::uint8_t> into, std::size_t& got) override {
    for (;;) {
      const ssize_t n = read(fd_, into.data(), into.size());
      if (n >= 0) {
        got = static_cast<std::size_t>(n);
        return {};
      }
      if (errno != EINTR) return Failed(errno);
    }
  }
  const FileIdentity& identity() const { return identity_; }

 private:
  int fd_;
  FileIdentity identity_;
};

// Six letters from the clock, the process and a count: names that no two
// batches in one folder are likely to pick at once, and O_EXCL settles it
// when they do.
std::string TemporaryLeaf(unsigned attempt) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  std::uint64_t mix = (static_cast<std::uint64_t>(now.tv_nsec) << 20) ^ static_cast<std::uint64_t>(now.tv_sec) ^
                      (static_cast<std::uint64_t>(getpid()) << 40) ^ (attempt * 0x9E3779B97F4A7C15u);
  std::string leaf = ".verslab-lrc-";
  for (int i = 0; i < 6; ++i) {
    mix = mix * 6364136223846793005u + 1442695040888963407u;
    leaf += kLetters[(mix >> 33) % (sizeof kLetters - 1)];
  }
  return leaf;
}

// Writes to a descriptor of its own.
class DescriptorOutput : public Replacement {
 public:
  DescriptorOutput() = default;
  explicit DescriptorOutput(int fd) : fd_(fd) {}
  ~DescriptorOutput() override {
    if (fd_ >= 0) close(fd_);
  }
  DescriptorOutput(const DescriptorOutput&) = delete;
  DescriptorOutput& operator=(const DescriptorOutput&) = delete;

  HostStatus Write(std::string_view bytes) override {
    const std::string_view pieces[] = {bytes};
    const int err = WriteAll(fd_, pieces);
    return err == 0 ? HostStatus() : Failed(err);
  }

 protected:
  // 0, or the errno of a failed close.
  int Close() {
    const int closed = close(fd_);
    fd_ = -1;
    return closed == 0 ? 0 : errno;
  }
  int fd_ = -1;
};

class DeviceOutput final : public DescriptorOutput {
 public:
  using DescriptorOutput::DescriptorOutput;
  HostStatus Commit() override {
    const int err = Close();
    return err == 0 ? HostStatus() : Failed(err);
  }
};

// The temporary file and the rename go through the target's folder, opened
// once: a name of any length is reached, and the break handler needs no
// more than unlinkat.
class PosixReplacement final : public DescriptorOutput {
 public:
  // Owns `folder`, a descriptor from OpenParentFolder; `target` is a leaf in it.
  PosixReplacement(int folder, std::string target) : folder_(folder), target_(std::move(target)) {}
  ~PosixReplacement() override {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    if (registered_ && !committed_) unlinkat(folder_, temporary_.c_str(), 0);
    if (registered_) pendingLeaf = nullptr;
    if (folder_ >= 0) close(folder_);
  }
  PosixReplacement(const PosixReplacement&) = delete;
  PosixReplacement& operator=(const PosixReplacement&) = delete;

  // 0, or the errno of the failed open. The break handlers know the name
  // before the file exists, so that no moment leaves it behind.
  int Create(std::string temporary) {
    temporary_ = std::move(temporary);
    pendingFolder = folder_;
    pendingLeaf = temporary_.c_str();
    registered_ = true;
    // The mode a new file gets (0666 less the umask), as the .lrc would.
    fd_ = openat(folder_, temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd_ >= 0) return 0;
    const int err = errno;
    pendingLeaf = nullptr;
    registered_ = false;
    return err;
  }

  HostStatus Commit() override {
    // On the disk before the rename, so that a crash of the system leaves
    // the old file or the whole new one: the rename can reach the disk
    // before the data it names. A file system that cannot sync says EINVAL.
    if (fsync(fd_) != 0 && errno != EINVAL) return Failed(errno);
    if (const int err = Close(); err != 0) return Failed(err);
    if (renameat(folder_, temporary_.c_str(), folder_, target_.c_str()) != 0) return Failed(errno);
    committed_ = true;
    return {};
  }

 private:
  int folder_;
  std::string target_;
  std::string temporary_;
  bool registered_ = false;
  bool committed_ = false;
};

}  // namespace

PosixLrcHost::PosixLrcHost(int argc, char** argv) : argc_(argc), argv_(argv) {
  for (const int s : kStopSignals) posix::InstallHandler(s, OnStopSignal, kStopSignals);
  for (const int s : kIgnoredSignals) posix::InstallHandler(s, SIG_IGN, kStopSignals);
  errorsOnTerminal_ = isatty(STDERR_FILENO) == 1;
  utf8Names_ = posix::LocaleIsUtf8();
}

std::vector<std::string> PosixLrcHost::Arguments() {
  std::vector<std::string> args;
  for (int i = 1; i < argc_; ++i) args.emplace_back(argv_[i]);
  return args;
}

HostStatus PosixLrcHost::OpenInput(const std::string& name, std::unique_ptr<TimedInput>& input) {
  const int fd = posix::OpenAnyLength(name, O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return Failed(errno);
  struct stat st {};
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    const int err = S_ISDIR(st.st_mode) ? EISDIR : errno;
    close(fd);
    return Failed(err);
  }
  input = std::make_unique<PosixTimedInput>(fd, IdentityOf(st));
  return {};
}

TargetEntry PosixLrcHost::LookUp(const std::string& target, const TimedInput& input, bool followLinks) {
  struct stat entry {};
  // A link that leads nowhere is still something that a rename would lose.
  if (posix::StatAnyLength(target, &entry, AT_SYMLINK_NOFOLLOW) != 0) return TargetEntry::kNone;
  struct stat led {};
  const bool leads = posix::StatAnyLength(target, &led) == 0;
  if (leads && IdentityOf(led) == static_cast<const PosixTimedInput&>(input).identity()) {
    return TargetEntry::kTheInput;
  }
  const struct stat& seen = followLinks && leads ? led : entry;
  return IsDevice(seen.st_mode) ? TargetEntry::kDevice : TargetEntry::kExisting;
}

HostStatus PosixLrcHost::CreateReplacement(const std::string& target, std::unique_ptr<Replacement>& replacement) {
  const int folder = posix::OpenParentFolder(target);
  if (folder == -1) return Failed(errno);
  auto made = std::make_unique<PosixReplacement>(folder, target.substr(target.rfind('/') + 1));
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    const int err = made->Create(TemporaryLeaf(attempt));
    if (err == EEXIST) continue;
    if (err != 0) return Failed(err);
    replacement = std::move(made);
    return {};
  }
  return Failed(EEXIST);
}

std::string PosixLrcHost::FollowLinks(const std::string& name) {
  struct stat st {};
  if (posix::StatAnyLength(name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(st.st_mode)) return name;
  // A link to a pipe or to nothing has no path to follow: it stays as named.
  char* const led = realpath(name.c_str(), nullptr);
  if (led == nullptr) return name;
  std::string file(led);
  std::free(led);
  return file;
}

HostStatus PosixLrcHost::OpenDevice(const std::string& target, std::unique_ptr<Replacement>& device) {
  // Never created or cut short: only what LookUp found is opened. A pipe
  // waits here for its reader, as a shell's ">" does.
  const int fd = posix::OpenAnyLength(target, O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd == -1) return Failed(errno);
  struct stat st {};
  // Made a file since the look: a file is only ever replaced whole.
  if (fstat(fd, &st) != 0 || !IsDevice(st.st_mode)) {
    close(fd);
    return Failed(EEXIST);
  }
  device = std::make_unique<DeviceOutput>(fd);
  return {};
}

HostStatus PosixLrcHost::WriteStandardOutput(std::string_view bytes) {
  const std::string_view pieces[] = {bytes};
  const int err = WriteAll(STDOUT_FILENO, pieces);
  return err == 0 ? HostStatus() : Failed(err);
}

void PosixLrcHost::WriteError(std::span<const std::string_view> pieces) {
  WriteAll(STDERR_FILENO, pieces);
}

}  // namespace verslab
