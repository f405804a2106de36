// What both programs' hosts tell about a file and a console, in the words
// the code needs rather than any one system's.
#pragma once

#include <cstdint>

namespace verslab {

// Which file a name leads to (device and file number, volume and file
// index), for the same-file checks; all zero for none (a pipe on Windows).
struct FileIdentity {
  std::uint64_t volume = 0;
  std::uint64_t file = 0;
  bool known() const { return volume != 0 || file != 0; }
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

struct ConsoleTraits {
  bool terminal = false;   // a screen, on which a name's control bytes would act
  bool utf8Names = false;  // names are UTF-8 (the locale's, or the host's own form)
};

}  // namespace verslab
