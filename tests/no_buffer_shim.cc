// Preloaded into the tool by a test: refuses the one allocation of the
// reader's 64000-byte block buffer, so that the out-of-memory end can be seen.
#include <cerrno>
#include <cstddef>

extern "C" void* __libc_malloc(std::size_t size);

extern "C" void* malloc(std::size_t size) {
  if (size == 64000) {
    errno = ENOMEM;
    return nullptr;
  }
  return __libc_malloc(size);
}
