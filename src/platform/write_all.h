// Writing a whole byte range to a descriptor. Async-signal-safe: it calls
// nothing but write(2), so signal handlers may use it too.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace verslab {

// 0 when every byte went out; else the errno of the failed write, or ENOSPC
// when the descriptor took nothing more without saying why.
inline int WriteAll(int fd, const void* data, std::size_t size) {
  const char* next = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t put = write(fd, next, size);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return errno;
    if (put == 0) return ENOSPC;
    next += put;
    size -= static_cast<std::size_t>(put);
  }
  return 0;
}

}  // namespace verslab
