#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "platform/error_numbers.h"
#include "platform/write_all.h"

namespace verslab {

namespace {

#ifdef O_PATH
// Search permission is enough to pass through a directory.
constexpr int kDirectoryFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
constexpr int kDirectoryFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

// Runs `use(dirFd, leaf)` for `name`. A name longer than the host's path limit
// is reached one stretch of directories at a time, so that no file the user
// has is out of reach. Returns -1 with errno set when a directory on the way
// cannot be opened.
template <typename Use>
int AtParent(const std::string& name, Use use) {
  if (name.size() < PATH_MAX) return use(AT_FDCWD, name.c_str());
  int dir = AT_FDCWD;
  std::size_t pos = 0;
  while (name.size() - pos >= PATH_MAX) {
    const std::size_t cut = name.rfind('/', pos + PATH_MAX - 2);
    if (cut == std::string::npos || cut < pos) {
      if (dir != AT_FDCWD) close(dir);
      errno = ENAMETOOLONG;
      return -1;
    }
    const std::string stretch = cut == 0 ? "/" : name.substr(pos, cut - pos);
    const int next = openat(dir, stretch.empty() ? "." : stretch.c_str(), kDirectoryFlags);
    const int openErr = errno;
    if (dir != AT_FDCWD) close(dir);
    if (next < 0) {
      errno = openErr;
      return -1;
    }
    dir = next;
    pos = cut + 1;
  }
  const int result = use(dir, name.c_str() + pos);
  const int useErr = errno;
  close(dir);
  errno = useErr;
  return result;
}

int OpenAnyLength(const std::string& name, int flags, mode_t mode = 0) {
  return AtParent(name, [&](int dir, const char* leaf) { return openat(dir, leaf, flags, mode); });
}

int StatAnyLength(const std::string& name, struct stat* st) {
  return AtParent(name, [&](int dir, const char* leaf) { return fstatat(dir, leaf, st, 0); });
}

int CloseFd(int& fd) {
  const int result = close(fd);
  fd = -1;
  return result;
}

}  // namespace

bool InputFile::Open(const std::string& name) {
  fd_ = OpenAnyLength(name, O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd_ < 0) return false;
  struct stat st {};
  if (fstat(fd_, &st) != 0 || S_ISDIR(st.st_mode)) {
    CloseFd(fd_);
    return false;
  }
  device_ = st.st_dev;
  inode_ = st.st_ino;
  return true;
}

ReadOutcome InputFile::ReadUpTo(std::uint8_t* into, std::size_t count) {
  // Pipes and terminals deliver in pieces; only the end of the data or an
  // error makes a request come back short.
  ReadOutcome outcome;
  while (outcome.bytes < count) {
    const ssize_t got = read(fd_, into + outcome.bytes, count - outcome.bytes);
    if (got < 0) {
      if (errno == EINTR) continue;
      outcome.error = ErrorNumberFor(errno, Operation::kRead);
      break;
    }
    if (got == 0) break;
    outcome.bytes += static_cast<std::size_t>(got);
  }
  return outcome;
}

std::uint64_t InputFile::SizeOf(std::string_view name) {
  struct stat st {};
  if (StatAnyLength(std::string(name), &st) != 0 || S_ISDIR(st.st_mode)) return 0;
  return static_cast<std::uint64_t>(st.st_size);
}

ErrorNumber InputFile::Close() {
  return CloseFd(fd_) == 0 ? errors::kNone : ErrorNumberFor(errno, Operation::kClose);
}

bool OutputFile::Create(const std::string& name, const InputFile& input) {
  // Not O_TRUNC: a lyric name that is a link to the input must be caught
  // before anything is cut.
  fd_ = OpenAnyLength(name, O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd_ < 0) return false;
  struct stat st {};
  const bool usable = fstat(fd_, &st) == 0 && !S_ISDIR(st.st_mode) &&
                      !(st.st_dev == input.Device() && st.st_ino == input.Inode()) &&
                      (!S_ISREG(st.st_mode) || ftruncate(fd_, 0) == 0);
  if (!usable) CloseFd(fd_);
  return usable;
}

ErrorNumber OutputFile::Write(const std::uint8_t* data, std::size_t size) {
  const int err = WriteAll(fd_, {std::string_view(reinterpret_cast<const char*>(data), size)});
  return err == 0 ? errors::kNone : ErrorNumberFor(err, Operation::kWrite);
}

ErrorNumber OutputFile::Close() {
  return CloseFd(fd_) == 0 ? errors::kNone : ErrorNumberFor(errno, Operation::kClose);
}

}  // namespace verslab
