// Files by names of any length: a name longer than the host's path limit is
// reached one stretch of directories at a time, so that no file the user has
// is out of reach. Each call returns what its system call does, with errno.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

namespace verslab::posix {

int OpenAnyLength(const std::string& name, int flags, mode_t mode = 0);
// `flags` as fstatat's: AT_SYMLINK_NOFOLLOW looks at a link itself.
int StatAnyLength(const std::string& name, struct stat* st, int flags = 0);
// The folder that holds `name` (the current one when it names none), for
// the *at calls; AT_FDCWD or a descriptor to close, -1 with errno.
int OpenParentFolder(const std::string& name);

}  // namespace verslab::posix
