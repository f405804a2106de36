// verslab-lrc's files, streams and breaks on POSIX.
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/posix/long_names.h"
#include "platform/posix/posix_lrc_host.h"
#include "platform/posix/shared.h"
#include "platform/posix/write_all.h"
#include "platform/stop_text.h"

namespace verslab {

namespace {

HostStatus Failed(int err) {
  if (err == EEXIST) return HostStatus::Exists(std::strerror(err));
  return HostStatus::Failed(std::strerror(err));
}

// The temporary file of the moment, for the break handlers: at most one
// has a name at a time, its folder and leaf owned by the folder that made
// it. The leaf is set last and taken first, so a handler never sees a leaf
// with another file's folder.
std::atomic<int> pendingFolder{AT_FDCWD};
std::atomic<const char*> pendingLeaf{nullptr};
static_assert(std::atomic<const char*>::is_always_lock_free && std::atomic<int>::is_always_lock_free);

StopText stopText;

constexpr std::array kStopSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
// Ignored, so that a closed pipe or a file size limit comes back from the
// write as a message instead of killing the batch.
constexpr std::array kIgnoredSignals = {SIGPIPE, SIGXFSZ};

// Only what is safe in a handler: unlink and write, then the signal's own
// end, so that a shell stops its loop too.
void OnStopSignal(int signal) {
  if (const char* leaf = pendingLeaf.exchange(nullptr)) unlinkat(pendingFolder.load(), leaf, 0);
  if (const std::string_view text = stopText.Take(); !text.empty()) {
    const std::string_view pieces[] = {text};
    WriteAll(STDERR_FILENO, pieces);
  }
  posix::DieBySignal(signal);
  _exit(128 + signal);
}

EntryKind KindOf(mode_t mode) {
  if (S_ISREG(mode)) return EntryKind::kFile;
  if (S_ISDIR(mode)) return EntryKind::kFolder;
  if (S_ISLNK(mode)) return EntryKind::kLink;
  return EntryKind::kDevice;
}

bool IsDevice(mode_t mode) { return KindOf(mode) == EntryKind::kDevice; }

class PosixTimedInput final : public TimedInput {
 public:
  PosixTimedInput(int fd, FileIdentity identity) : fd_(fd), identity_(identity) {}
  ~PosixTimedInput() override { close(fd_); }
  PosixTimedInput(const PosixTimedInput&) = delete;
  PosixTimedInput& operator=(const PosixTimedInput&) = delete;

  ReadResult Read(std::span<std::uint8_t> into) override {
    for (;;) {
      const ssize_t n = read(fd_, into.data(), into.size());
      if (n >= 0) return {static_cast<std::size_t>(n), {}};
      if (errno != EINTR) return {0, Failed(errno)};
    }
  }
  FileIdentity Identity() const override { return identity_; }

 private:
  int fd_;
  FileIdentity identity_;
};

// Writes to a descriptor of its own.
template <typename Base>
class DescriptorOutput : public Base {
 public:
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
  HostStatus Close() override {
    const int closed = close(fd_);
    fd_ = -1;
    return closed == 0 ? HostStatus() : Failed(errno);
  }

 protected:
  int fd_;
};

// A folder open for the *at calls, and the temporary name in it that a
// break removes.
class FolderNames {
 public:
  // Owns `fd`, from OpenParentFolder.
  explicit FolderNames(int fd) : fd_(fd) {}
  ~FolderNames() {
    Forget();
    if (fd_ >= 0) close(fd_);
  }
  FolderNames(const FolderNames&) = delete;
  FolderNames& operator=(const FolderNames&) = delete;

  int fd() const { return fd_; }
  const std::string& pending() const { return pending_; }
  // Known to the break handlers before the file has the name, so that no
  // moment leaves it behind.
  void Remember(std::string_view leaf) {
    Forget();
    pending_ = leaf;
    pendingFolder = fd_;
    pendingLeaf = pending_.c_str();
  }
  void Forget() {
    if (pending_.empty()) return;
    pendingLeaf = nullptr;
    pending_.clear();
  }

 private:
  int fd_;
  std::string pending_;
};

// The descriptor's own name in /proc, through which an unnamed file gets
// one: AT_EMPTY_PATH would need a privilege before Linux 6.10.
std::string ProcName(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

class PosixNewFile final : public DescriptorOutput<NewFile> {
 public:
  PosixNewFile(int fd, FileIdentity identity, FolderNames& folder)
      : DescriptorOutput(fd), identity_(identity), folder_(folder) {}
  HostStatus Sync() override {
    // A file system that cannot sync says EINVAL.
    return fsync(fd_) == 0 || errno == EINVAL ? HostStatus() : Failed(errno);
  }
  HostStatus Link(std::string_view leaf, bool temporary) override {
    const std::string name(leaf);
    if (temporary) folder_.Remember(leaf);
    if (linkat(AT_FDCWD, ProcName(fd_).c_str(), folder_.fd(), name.c_str(), AT_SYMLINK_FOLLOW) == 0) return {};
    const int err = errno;
    if (temporary) folder_.Forget();
    return Failed(err);
  }
  FileIdentity Identity() const override { return identity_; }

 private:
  FileIdentity identity_;
  FolderNames& folder_;
};

Opened<NewFile> NewFileOn(int fd, FolderNames& folder) {
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    const int err = errno;
    close(fd);
    return Opened<NewFile>::Failed(Failed(err));
  }
  return {std::make_unique<PosixNewFile>(fd, posix::IdentityOf(st), folder), {}};
}

// Every call through the folder opened once: a name of any length is
// reached, and the break handler needs no more than unlinkat.
class PosixFolder final : public TargetFolder {
 public:
  // Owns `fd`, from OpenParentFolder.
  explicit PosixFolder(int fd) : names_(fd) {}

  Opened<NewFile> CreateUnnamed() override {
#ifdef O_TMPFILE
    // The mode a new file gets (0666 less the umask), as the .lrc would.
    const int fd = openat(folder(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0) {
      const int err = errno;
      // A kernel or file system without unnamed files.
      if (err == EOPNOTSUPP || err == EISDIR || err == EINVAL || err == ENOENT) {
        return Opened<NewFile>::Failed(HostStatus::Unsupported(std::strerror(err)));
      }
      return Opened<NewFile>::Failed(Failed(err));
    }
    // Without /proc (a chroot, a container) it could never get a name.
    struct stat viaProc {};
    struct stat own {};
    if (stat(ProcName(fd).c_str(), &viaProc) != 0 || fstat(fd, &own) != 0 ||
        posix::IdentityOf(viaProc) != posix::IdentityOf(own)) {
      close(fd);
      return Opened<NewFile>::Failed(HostStatus::Unsupported("no /proc/self/fd"));
    }
    return NewFileOn(fd, names_);
#else
    return Opened<NewFile>::Failed(HostStatus::Unsupported("no unnamed files"));
#endif
  }

  Opened<NewFile> CreateNamed(std::string_view leaf) override {
    names_.Remember(leaf);
    const int fd = openat(folder(), names_.pending().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) {
      const int err = errno;
      names_.Forget();
      return Opened<NewFile>::Failed(Failed(err));
    }
    return NewFileOn(fd, names_);
  }

  HostStatus Rename(std::string_view from, std::string_view to, bool replace) override {
    const std::string source(from);
    const std::string target(to);
    if (replace) {
      if (renameat(folder(), source.c_str(), folder(), target.c_str()) != 0) return Failed(errno);
    } else if (HostStatus s = RenameNoReplace(source, target); !s.ok()) {
      return s;
    }
    if (source == names_.pending()) names_.Forget();
    return {};
  }

  void Remove(std::string_view leaf) override {
    const std::string name(leaf);
    unlinkat(folder(), name.c_str(), 0);
    if (name == names_.pending()) names_.Forget();
  }

 private:
  HostStatus RenameNoReplace(const std::string& source, const std::string& target) {
#ifdef RENAME_NOREPLACE
    if (renameat2(folder(), source.c_str(), folder(), target.c_str(), RENAME_NOREPLACE) == 0) return {};
    // A file system without it says EINVAL; a kernel without it, ENOSYS.
    if (errno != EINVAL && errno != ENOSYS) return Failed(errno);
#endif
    // A link never replaces either; then the temporary name goes.
    if (linkat(folder(), source.c_str(), folder(), target.c_str(), 0) == 0) {
      unlinkat(folder(), source.c_str(), 0);
      return {};
    }
    if (errno != EPERM && errno != EOPNOTSUPP && errno != EMLINK) return Failed(errno);
    // A file system with neither (FAT): the look and the rename as close
    // together as they can be.
    struct stat st {};
    if (fstatat(folder(), target.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return Failed(EEXIST);
    if (renameat(folder(), source.c_str(), folder(), target.c_str()) != 0) return Failed(errno);
    return {};
  }

  int folder() const { return names_.fd(); }

  FolderNames names_;
};

}  // namespace

PosixLrcHost::PosixLrcHost(int argc, char** argv) : argc_(argc), argv_(argv) {
  for (const int s : kStopSignals) posix::InstallHandler(s, OnStopSignal, kStopSignals);
  for (const int s : kIgnoredSignals) posix::InstallHandler(s, SIG_IGN, kStopSignals);
  errorTraits_.terminal = isatty(STDERR_FILENO) == 1;
  errorTraits_.utf8Names = posix::LocaleIsUtf8();
}

std::vector<std::string> PosixLrcHost::Arguments() { return posix::Arguments(argc_, argv_); }

Opened<TimedInput> PosixLrcHost::OpenInput(const std::string& name) {
  const int fd = posix::OpenAnyLength(name, O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return Opened<TimedInput>::Failed(Failed(errno));
  struct stat st {};
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    const int err = S_ISDIR(st.st_mode) ? EISDIR : errno;
    close(fd);
    return Opened<TimedInput>::Failed(Failed(err));
  }
  return {std::make_unique<PosixTimedInput>(fd, posix::IdentityOf(st)), {}};
}

Entry PosixLrcHost::LookUp(const std::string& name, bool followLinks) {
  struct stat entry {};
  // A link that leads nowhere is still something that a rename would lose.
  if (posix::StatAnyLength(name, &entry, AT_SYMLINK_NOFOLLOW) != 0) return {};
  struct stat led {};
  const bool leads = posix::StatAnyLength(name, &led) == 0;
  return {KindOf((followLinks && leads ? led : entry).st_mode), leads ? posix::IdentityOf(led) : FileIdentity{}};
}

std::string PosixLrcHost::FollowLinks(const std::string& name) {
  struct stat st {};
  if (posix::StatAnyLength(name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(st.st_mode)) return name;
  if (posix::StatAnyLength(name, &st) == 0) {
    // What /proc shows for a pipe or a socket is no path: the name is
    // opened as given, and leads there itself.
    char* const led = realpath(name.c_str(), nullptr);
    if (led == nullptr) return name;
    std::string file(led);
    std::free(led);
    return file;
  }
  if (errno != ENOENT) return name;
  // A link to nothing: the name its last link gives, each relative one
  // read from the folder its link is in. The system's own limit of links
  // on one path, past which it says ELOOP.
  std::string at = name;
  for (int hops = 0; hops < 40; ++hops) {
    if (posix::StatAnyLength(at, &st, AT_SYMLINK_NOFOLLOW) != 0) return at;
    if (!S_ISLNK(st.st_mode)) return name;
    std::string target(static_cast<std::size_t>(st.st_size) + 1, '\0');
    const ssize_t n = readlink(at.c_str(), target.data(), target.size());
    if (n < 0 || static_cast<std::size_t>(n) >= target.size()) return name;
    target.resize(static_cast<std::size_t>(n));
    const std::size_t slash = at.rfind('/');
    at = target.starts_with('/') || slash == std::string::npos ? target : at.substr(0, slash + 1) + target;
  }
  return name;
}

FolderOf PosixLrcHost::OpenFolderOf(const std::string& name) {
  const int folder = posix::OpenParentFolder(name);
  if (folder == -1) return {nullptr, {}, Failed(errno)};
  return {std::make_unique<PosixFolder>(folder), name.substr(name.rfind('/') + 1), {}};
}

Opened<Sink> PosixLrcHost::OpenDevice(const std::string& name) {
  // Never created or cut short. A pipe waits here for its reader, as a
  // shell's ">" does.
  const int fd = posix::OpenAnyLength(name, O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd == -1) return Opened<Sink>::Failed(Failed(errno));
  struct stat st {};
  // Made a file since the look: a file is only ever replaced whole.
  if (fstat(fd, &st) != 0 || !IsDevice(st.st_mode)) {
    close(fd);
    return Opened<Sink>::Failed(Failed(EEXIST));
  }
  return {std::make_unique<DescriptorOutput<Sink>>(fd), {}};
}

HostStatus PosixLrcHost::WriteStandardOutput(std::string_view bytes) {
  const std::string_view pieces[] = {bytes};
  const int err = WriteAll(STDOUT_FILENO, pieces);
  return err == 0 ? HostStatus() : Failed(err);
}

FileIdentity PosixLrcHost::StandardOutputIdentity() const {
  struct stat st {};
  return fstat(STDOUT_FILENO, &st) == 0 ? posix::IdentityOf(st) : FileIdentity{};
}

void PosixLrcHost::WriteError(std::span<const std::string_view> pieces) { WriteAll(STDERR_FILENO, pieces); }

void PosixLrcHost::WriteOnStop(std::string_view text) { stopText.Set(text); }

}  // namespace verslab
