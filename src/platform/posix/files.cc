// The two files of a run on POSIX.
#include "platform/posix/posix_host.h"
#include "platform/posix/shared.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/error_numbers.h"
#include "platform/posix/long_names.h"
#include "platform/posix/write_all.h"

namespace verslab {

namespace {

using posix::OpenAnyLength;
using posix::IdentityOf;
using posix::StatAnyLength;

int CloseFile(int& fd) {
  const int result = close(fd);
  fd = -1;
  return result;
}

ErrorNumber Closed(int& fd) {
  return CloseFile(fd) == 0 ? errors::kNone : ErrorNumberFor(static_cast<std::uint32_t>(errno), Operation::kClose);
}

// An exclusive lock on the whole file until it is closed, so that two runs
// writing one lyric file take turns. A file system or device that keeps no
// locks lets the run go on without one.
bool LockForWriting(int fd) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  while (fcntl(fd, F_SETLKW, &lock) != 0) {
    if (errno == EINTR) continue;
    return errno == ENOLCK || errno == EINVAL || errno == EBADF;
  }
  return true;
}

}  // namespace

bool PosixInput::Open(const std::string& name) {
  fd_ = OpenAnyLength(name, O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd_ < 0) return false;
  struct stat st {};
  if (fstat(fd_, &st) != 0 || S_ISDIR(st.st_mode)) {
    CloseFile(fd_);
    return false;
  }
  identity_ = IdentityOf(st);
  name_ = name;
  return true;
}

ReadOutcome PosixInput::ReadUpTo(std::uint8_t* into, std::size_t count) {
  // Pipes and terminals deliver in pieces; only the end of the data or an
  // error makes a request come back short.
  ReadOutcome outcome;
  while (outcome.bytes < count) {
    const ssize_t got = read(fd_, into + outcome.bytes, count - outcome.bytes);
    if (got < 0) {
      if (errno == EINTR) continue;
      outcome.error = ErrorNumberFor(static_cast<std::uint32_t>(errno), Operation::kRead);
      break;
    }
    if (got == 0) break;
    outcome.bytes += static_cast<std::size_t>(got);
  }
  return outcome;
}

std::uint64_t PosixInput::RecordedSize() {
  struct stat st {};
  if (StatAnyLength(name_, &st) != 0 || S_ISDIR(st.st_mode)) return 0;
  return static_cast<std::uint64_t>(st.st_size);
}

ErrorNumber PosixInput::Close() { return Closed(fd_); }

bool PosixLyricFile::Create(const std::string& name, const PosixInput& input) {
  // A name that leads to the input is refused before anything opens it for
  // writing; the check on the open file below catches a link made meanwhile.
  struct stat named {};
  if (StatAnyLength(name, &named) == 0 && IdentityOf(named) == input.Identity()) return false;
  // Not O_TRUNC: nothing may be cut before the checks.
  fd_ = OpenAnyLength(name, O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd_ < 0) return false;
  struct stat st {};
  bool usable = fstat(fd_, &st) == 0 && !S_ISDIR(st.st_mode) && IdentityOf(st) != input.Identity();
  if (usable && S_ISREG(st.st_mode)) {
    // A new file is already empty, and truncating it anyway makes some file
    // systems flush the whole file at the close. The size is looked at again
    // once the lock is held: a run before it may have written meanwhile.
    usable = LockForWriting(fd_) && fstat(fd_, &st) == 0 &&
             (st.st_size == 0 || ftruncate(fd_, 0) == 0);
  }
  if (!usable) CloseFile(fd_);
  return usable;
}

ErrorNumber PosixLyricFile::Write(const std::uint8_t* data, std::size_t size) {
  const std::string_view pieces[] = {{reinterpret_cast<const char*>(data), size}};
  const int err = WriteAll(fd_, pieces);
  return err == 0 ? errors::kNone : ErrorNumberFor(static_cast<std::uint32_t>(err), Operation::kWrite);
}

ErrorNumber PosixLyricFile::Close() { return Closed(fd_); }

InputFile* PosixHost::OpenInput(const std::string& name) { return input_.Open(name) ? &input_ : nullptr; }

LyricFile* PosixHost::CreateLyric(const std::string& name) {
  return lyric_.Create(name, input_) ? &lyric_ : nullptr;
}

}  // namespace verslab
