#include "lrc/progress_line.h"

#include <string_view>

#include "lrc/messages.h"

namespace verslab::lrc {

namespace {
constexpr auto kQuietStart = std::chrono::seconds(1);
// Often enough to look alive, seldom enough to cost nothing on a terminal.
constexpr auto kRedrawEvery = std::chrono::milliseconds(100);
}  // namespace

ProgressLine::ProgressLine(LrcHost& host, std::size_t total, Clock::time_point start)
    : host_(host), total_(host.ErrorsOnTerminal() && total > 1 ? total : 0), start_(start) {}

void ProgressLine::Update(std::size_t done, Clock::time_point now) {
  if (total_ == 0 || done >= total_ || now - start_ < kQuietStart) return;
  if (shown_ && now - drawn_ < kRedrawEvery) return;
  std::string line(messages::kProgram);
  line.append(": ").append(std::to_string(done)).append(messages::kProgressOf);
  line.append(std::to_string(total_)).append(messages::kProgressFiles);
  // The counts only grow, so each line covers the one before.
  const std::string_view pieces[] = {"\r", line};
  host_.WriteError(pieces);
  shown_ = true;
  shownLength_ = line.size();
  drawn_ = now;
}

void ProgressLine::Clear() {
  if (!shown_) return;
  const std::string blank(shownLength_, ' ');
  const std::string_view pieces[] = {"\r", blank, "\r"};
  host_.WriteError(pieces);
  shown_ = false;
  shownLength_ = 0;
}

}  // namespace verslab::lrc
