// The help screen of a run without a parameter: twelve fixed lines in three
// foreground colours. Opens, creates and changes no file.
#pragma once

#include "frontend/console_text.h"

namespace verslab {

// kBreakKey when the break key stopped it.
AfterWrite ShowUsage(ConsoleText& console);

}  // namespace verslab
