// The Windows API, as the host's files include it.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

// The host layer has a WriteConsole of its own, which this macro would
// rename to WriteConsoleA or WriteConsoleW.
#undef WriteConsole
