/*
 * Passes a name that fits in PATH_MAX straight to the system call. A longer one is walked
 * directory by directory, each opened relative to the one before, until the rest fits and the call
 * runs on it from there. At most one directory of the walk stays open between steps, and errno
 * survives the closes.
 */
#include "platform/posix/long_names.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace verslab::posix {

namespace {

#ifdef O_PATH
// Search permission is enough to pass through a directory.
constexpr int kDirectoryFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
constexpr int kDirectoryFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

// Runs `use(dirFd, leaf)` for `name`; -1 with errno set when a directory on
// the way cannot be opened.
template <typename Use>
int AtParent(const std::string& name, Use use) {
  if (name.size() < PATH_MAX) return use(AT_FDCWD, name.c_str());
  int dir = AT_FDCWD;
  std::size_t pos = 0;
  while (name.size() - pos >= PATH_MAX) {
    // With PATH_MAX 4096 the slash is at most 4094 past pos, so the stretch and its terminating
    // null fit. No slash in that window means one component is too long to split.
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

}  // namespace

int OpenAnyLength(const std::string& name, int flags, mode_t mode) {
  return AtParent(name, [&](int dir, const char* leaf) { return openat(dir, leaf, flags, mode); });
}

int StatAnyLength(const std::string& name, struct stat* st, int flags) {
  return AtParent(name, [&](int dir, const char* leaf) { return fstatat(dir, leaf, st, flags); });
}

int OpenParentFolder(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  // Not a failure, though AT_FDCWD is negative too: callers must compare with -1, not test for
  // below zero.
  if (slash == std::string::npos) return AT_FDCWD;
  return OpenAnyLength(slash == 0 ? "/" : name.substr(0, slash), kDirectoryFlags);
}

}  // namespace verslab::posix
