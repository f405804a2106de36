/*
 * Passes the parts of a console message to the host in a single write and returns the host's
 * answer, swapping a file name for its display form only when the console is a terminal and the
 * name needs it.
 */
#include "frontend/console_text.h"

#include <array>

#include "names/display_name.h"
#include "rules/texts.h"

namespace verslab {

using names::DisplayName;
using names::NeedsDisplayForm;

AfterWrite ConsoleText::Write(std::string_view text) { return host_.WriteConsole(std::array{text}); }

AfterWrite ConsoleText::WriteLine(std::string_view text) {
  return host_.WriteConsole(std::array{text, messages::kLineEnd});
}

AfterWrite ConsoleText::WriteNameLine(std::string_view before, std::string_view name, std::string_view after) {
  // The plain name needs no memory: a message shows even when it is short.
  if (!traits_.terminal || !NeedsDisplayForm(name, traits_.utf8Names)) {
    return host_.WriteConsole(std::array{before, name, after, messages::kLineEnd});
  }
  // Kept in a local because the array holds only a view of it, which must stay valid through the
  // write.
  const std::string shown = DisplayName(name, traits_.utf8Names);
  return host_.WriteConsole(std::array{before, std::string_view(shown), after, messages::kLineEnd});
}

}  // namespace verslab
