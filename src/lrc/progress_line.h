// The one progress line of a long batch on a terminal: "verslab-lrc: 12 of
// 340 files", redrawn in place on standard error. A batch that ends within
// a second shows none, nor does one whose standard error is no terminal. A
// break takes it away too.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

#include "platform/lrc_host.h"

namespace verslab::lrc {

class ProgressLine {
 public:
  using Clock = std::chrono::steady_clock;

  ProgressLine(ErrorStream& stream, std::size_t total, Clock::time_point start = Clock::now());
  ~ProgressLine() { Clear(); }
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // `done` files of the total are through.
  void Update(std::size_t done, Clock::time_point now = Clock::now());
  // Takes the line off the screen, before a message or at the end.
  void Clear();

 private:
  ErrorStream& stream_;
  std::string blank_;  // what takes the line shown off the screen
  std::size_t total_;
  bool shown_ = false;
  Clock::time_point start_;
  Clock::time_point drawn_{};
};

}  // namespace verslab::lrc
