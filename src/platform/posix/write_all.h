// Writing whole byte ranges to a descriptor, as one write(2) or writev(2)
// where the system takes it. Async-signal-safe: it allocates nothing and
// calls only those two, so signal handlers may use it too.
#pragma once

#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <span>
#include <string_view>

namespace verslab {

// The most pieces one call takes; the console's longest line has four, and
// more go out in further calls.
inline constexpr std::size_t kMaxPieces = 8;

// 0 when every byte of every piece went out; else the errno of the failed
// write, or ENOSPC when the descriptor took nothing more without saying why.
inline int WriteAll(int fd, std::span<const std::string_view> pieces) {
  while (!pieces.empty()) {
    const std::span<const std::string_view> batch = pieces.first(std::min(pieces.size(), kMaxPieces));
    pieces = pieces.subspan(batch.size());
    iovec vec[kMaxPieces];
    std::size_t count = 0;
    for (const std::string_view piece : batch) {
      if (!piece.empty()) vec[count++] = {const_cast<char*>(piece.data()), piece.size()};
    }
    iovec* next = vec;
    while (count > 0) {
      // A plain write where it will do: the kernel's writev path costs more.
      const ssize_t put = count == 1 ? write(fd, next->iov_base, next->iov_len)
                                     : writev(fd, next, static_cast<int>(count));
      if (put < 0 && errno == EINTR) continue;
      if (put < 0) return errno;
      if (put == 0) return ENOSPC;
      // Drop what went out; a partial piece keeps its rest.
      for (std::size_t done = static_cast<std::size_t>(put); done > 0;) {
        if (done >= next->iov_len) {
          done -= next->iov_len;
          ++next;
          --count;
        } else {
          next->iov_base = static_cast<char*>(next->iov_base) + done;
          next->iov_len -= done;
          done = 0;
        }
      }
    }
  }
  return 0;
}

}  // namespace verslab
