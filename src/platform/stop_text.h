// What a break writes to standard error before the end, handed to a signal
// handler or the console's break thread: two buffers, the one shown to the
// handler never written while it is shown, behind a lock-free pointer.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace verslab {

class StopText {
 public:
  static constexpr std::size_t kMost = 256;

  // An empty text: nothing to write.
  void Set(std::string_view text) {
    if (text.empty()) {
      shown_ = nullptr;
      return;
    }
    Buffer& spare = shown_.load() == &buffers_[0] ? buffers_[1] : buffers_[0];
    spare.size = std::min(text.size(), kMost);
    std::memcpy(spare.bytes, text.data(), spare.size);
    shown_ = &spare;
  }

  // The text, once; empty when there is none. Safe in a handler.
  std::string_view Take() {
    const Buffer* shown = shown_.exchange(nullptr);
    return shown == nullptr ? std::string_view{} : std::string_view(shown->bytes, shown->size);
  }

 private:
  struct Buffer {
    char bytes[kMost];
    std::size_t size;
  };
  Buffer buffers_[2]{};
  std::atomic<const Buffer*> shown_{nullptr};
  static_assert(std::atomic<const Buffer*>::is_always_lock_free);
};

}  // namespace verslab
