#include "lrc/progress_line.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "timed/timed_lyric.h"

namespace verslab::lrc {
namespace {

// Standard error alone, a terminal or not; the progress line asks nothing
// else of a host.
class ErrorStreamHost final : public LrcHost {
 public:
  explicit ErrorStreamHost(bool terminal) : terminal_(terminal) {}
  std::string written;

  bool ErrorsOnTerminal() const override { return terminal_; }
  bool Utf8Names() const override { return true; }
  void WriteError(std::span<const std::string_view> pieces) override {
    for (const std::string_view p : pieces) written += p;
  }

  std::vector<std::string> Arguments() override { throw Unused(); }
  std::string_view NameSeparators() const override { throw Unused(); }
  HostStatus OpenInput(const std::string&, std::unique_ptr<TimedInput>&) override { throw Unused(); }
  TargetEntry LookUp(const std::string&, const TimedInput&, bool) override { throw Unused(); }
  std::string FollowLinks(const std::string&) override { throw Unused(); }
  HostStatus CreateReplacement(const std::string&, std::unique_ptr<Replacement>&) override { throw Unused(); }
  HostStatus OpenDevice(const std::string&, std::unique_ptr<Replacement>&) override { throw Unused(); }
  HostStatus WriteStandardOutput(std::string_view) override { throw Unused(); }
  std::unique_ptr<timed::Transcoder> TranscoderNamed(std::string_view) override { throw Unused(); }
  Detection TranscoderFor(std::string_view) override { throw Unused(); }

 private:
  static std::logic_error Unused() { return std::logic_error("the progress line used more than standard error"); }
  bool terminal_;
};

using Clock = ProgressLine::Clock;
using std::chrono::milliseconds;

struct Step {
  int atMs;         // since the batch started
  std::size_t done;  // files through; 0 for Clear()
  std::string shows;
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
  }
}

// Spaces over the line shown last, and back to its start.
const std::string kBlank = "\r" + std::string(std::string_view("verslab-lrc: 2 of 3 files").size(), ' ') + "\r";

TEST(LrcProgressLine, OnATerminalALongBatchShowsOneLineInPlace) {
  Play(true, 3,
       {{500, 1, ""},  // the first second is quiet
        {1200, 1, "\rverslab-lrc: 1 of 3 files"},
        {1250, 2, ""},  // too soon after the last
        {1400, 2, "\rverslab-lrc: 2 of 3 files"},
        {1600, 3, ""},  // all through: the end clears it
        {0, 0, kBlank},
        {0, 0, ""}});
}

TEST(LrcProgressLine, NoneOffATerminalNorForOneFile) {
  Play(false, 3, {{5000, 1, ""}, {9000, 2, ""}, {0, 0, ""}});
  Play(true, 1, {{5000, 0, ""}});
}

}  // namespace
}  // namespace verslab::lrc
