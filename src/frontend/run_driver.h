// The run driver: from the command line to the lyric text file and the
// console messages. It returns how the run ends; the stop path ends the
// process.
#pragma once

#include "platform/run_end.h"

namespace verslab {

RunEnd RunTool(int argc, char** argv);

}  // namespace verslab
