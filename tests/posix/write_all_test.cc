// Writing byte ranges to a descriptor: every piece, however many.
#include "platform/posix/write_all.h"

#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace verslab {
namespace {

TEST(WriteAll, EveryPieceGoesOutInOrderBeyondOneCallsWorth) {
  // Twelve pieces, two of them empty, add up to twelve bytes. The empty ones must neither end the
  // writing nor disturb what follows.
  const std::vector<std::string> texts = {"a", "", "bc", "d", "e", "f", "g", "h", "i", "", "jk", "l"};
  const std::vector<std::string_view> pieces(texts.begin(), texts.end());
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  EXPECT_EQ(WriteAll(fds[1], pieces), 0);
  // With the write end closed the read below cannot block, even if nothing was written.
  close(fds[1]);
  char got[64];
  const ssize_t size = read(fds[0], got, sizeof got);
  close(fds[0]);
  EXPECT_EQ(std::string(got, size > 0 ? static_cast<std::size_t>(size) : 0), "abcdefghijkl");
}

TEST(WriteAll, AClosedReaderGivesTheWritesErrorNumber) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // With no read end left, a write raises SIGPIPE, which by default would end the test program;
  // once ignored, the write fails with EPIPE.
  close(fds[0]);
  // Ignored, as the tool ignores it.
  void (*const saved)(int) = signal(SIGPIPE, SIG_IGN);
  const std::string_view pieces[] = {"lost"};
  EXPECT_EQ(WriteAll(fds[1], pieces), EPIPE);
  signal(SIGPIPE, saved);
  close(fds[1]);
}

}  // namespace
}  // namespace verslab
