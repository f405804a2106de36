#include "lrc/progress_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>


namespace verslab::lrc {
namespace {

// Standard error, a terminal or not: all that the progress line asks of a
// host.
class ErrorStreamHost final : public ErrorStream {
 public:
  explicit ErrorStreamHost(bool terminal) : terminal_(terminal) {}
  std::string written;
  std::string onStop;

  ConsoleTraits ErrorTraits() const override { return {.terminal = terminal_, .utf8Names = true}; }
  void WriteError(std::span<const std::string_view> pieces) override {
    for (const std::string_view p : pieces) written += p;
  }
  void WriteOnStop(std::string_view text) override { onStop = text; }

 private:
  bool terminal_;
};

using Clock = ProgressLine::Clock;
using std::chrono::milliseconds;

struct Step {
  int atMs;         // since the batch started
  std::size_t done;  // files through; 0 for Clear()
  std::string shows;
  std::string onStop;  // what a break would write then
};

void Play(bool terminal, std::size_t total, const std::vector<Step>& steps) {
  ErrorStreamHost host(terminal);
  const Clock::time_point start{};
  ProgressLine line(host, total, start);
  for (const Step& s : steps) {
    host.written.clear();
    if (s.done == 0) {
      line.Clear();
    } else {
      line.Update(s.done, start + milliseconds(s.atMs));
    }
    EXPECT_EQ(host.written, s.shows) << "at " << s.atMs << " ms, " << s.done << " done";
    EXPECT_EQ(host.onStop, s.onStop) << "at " << s.atMs << " ms, " << s.done << " done";
  }
}

// Spaces over the line shown last, and back to its start.
const std::string kBlank = "\r" + std::string(std::string_view("verslab-lrc: 2 of 3 files").size(), ' ') + "\r";

TEST(LrcProgressLine, OnATerminalALongBatchShowsOneLineInPlace) {
  Play(true, 3,
       {{500, 1, "", ""},  // the first second is quiet
        {1200, 1, "\rverslab-lrc: 1 of 3 files", kBlank},
        {1250, 2, "", kBlank},  // too soon after the last
        {1400, 2, "\rverslab-lrc: 2 of 3 files", kBlank},
        {1600, 3, "", kBlank},  // all through: the end clears it
        {0, 0, kBlank, ""},
        {0, 0, "", ""}});
}

TEST(LrcProgressLine, NoneOffATerminalNorForOneFile) {
  Play(false, 3, {{5000, 1, "", ""}, {9000, 2, "", ""}, {0, 0, "", ""}});
  Play(true, 1, {{5000, 0, "", ""}});
}

}  // namespace
}  // namespace verslab::lrc
