// The run's console lines over the host's console: every write is followed
// by the break-key test, whose answer the caller acts on.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/host.h"

namespace verslab {

class ConsoleText {
 public:
  explicit ConsoleText(Host& host) : host_(host), traits_(host.Console()) {}

  AfterWrite Write(std::string_view text);
  // `text` and a line end, as one write.
  AfterWrite WriteLine(std::string_view text = {});
  // `before`, the file name `name`, `after` and a line end. On a terminal the
  // name shows in its display form, so that no byte of it acts on the screen.
  AfterWrite WriteNameLine(std::string_view before, std::string_view name, std::string_view after);
  void SetForeground(std::uint8_t n) { host_.SetForeground(static_cast<std::uint8_t>(n % 16)); }

 private:
  Host& host_;
  ConsoleTraits traits_;
};

}  // namespace verslab
