// The help screen of a run without a parameter: twelve fixed lines in three
// foreground colours. Opens, creates and changes no file.
#pragma once

#include "platform/console.h"

namespace verslab {

// kBreakKey when the break key stopped it.
console::AfterWrite ShowUsage();

}  // namespace verslab
