// A tmpfs of its own, where the system lets the tests mount one (as root):
// a full or read-only file system in a test's folder.
#pragma once

#include <sys/mount.h>

#include <filesystem>

namespace verslab::testing {

class OwnMount {
 public:
  OwnMount(const std::filesystem::path& at, const char* options) : at_(at) {
    std::filesystem::create_directory(at);
    mounted_ = mount("tmpfs", at.c_str(), "tmpfs", 0, options) == 0;
  }
  ~OwnMount() {
    if (mounted_) umount2(at_.c_str(), MNT_DETACH);
  }
  OwnMount(const OwnMount&) = delete;
  OwnMount& operator=(const OwnMount&) = delete;
  bool mounted() const { return mounted_; }

 private:
  std::filesystem::path at_;
  bool mounted_ = false;
};

}  // namespace verslab::testing
