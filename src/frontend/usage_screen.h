// The help screen of a run without a parameter: twelve fixed lines in three
// foreground colours. Opens, creates and changes no file.
#pragma once

namespace verslab {

void ShowUsage();

}  // namespace verslab
