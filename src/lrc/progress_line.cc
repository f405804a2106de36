#include "lrc/progress_line.h"

#include <string_view>

#include "lrc/messages.h"

namespace verslab::lrc {

namespace {
constexpr auto kQuietStart = std::chrono::seconds(1);
// Often enough to look alive, seldom enough to cost nothing on a terminal.
constexpr auto kRedrawEvery = std::chrono::milliseconds(100);
}  // namespace

ProgressLine::ProgressLine(ErrorStream& stream, std::size_t total, Clock::time_point start)
    : stream_(stream), total_(stream.ErrorTraits().terminal && total > 1 ? total : 0), start_(start) {}

void ProgressLine::Update(std::size_t done, Clock::time_point now) {
  if (total_ == 0 || done >= total_ || now - start_ < kQuietStart) return;
  if (shown_ && now - drawn_ < kRedrawEvery) return;
  std::string line(messages::kProgram);
  line.append(": ").append(std::to_string(done)).append(messages::kProgressOf);
  line.append(std::to_string(total_)).append(messages::kProgressFiles);
  // The counts only grow, so each line covers the one before.
  const std::string_view pieces[] = {"\r", line};
  // Known to the break before the line shows, so that no moment leaves it.
  blank_ = "\r" + std::string(line.size(), ' ') + "\r";
  stream_.WriteOnStop(blank_);
  stream_.WriteError(pieces);
  shown_ = true;
  drawn_ = now;
}

void ProgressLine::Clear() {
  if (!shown_) return;
  const std::string_view pieces[] = {blank_};
  stream_.WriteError(pieces);
  stream_.WriteOnStop({});
  shown_ = false;
}

}  // namespace verslab::lrc
