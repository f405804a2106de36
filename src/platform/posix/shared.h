// What both programs' POSIX hosts share: the arguments, the locale's
// character set, file identity and the signal helpers.
#pragma once

#include <sys/stat.h>

#include <span>
#include <string>
#include <vector>

#include "platform/host_facts.h"

namespace verslab::posix {

// The shell's words after the program's name, as they came.
std::vector<std::string> Arguments(int argc, char** argv);

// Whether the locale's character set is UTF-8, as the C library would pick
// the locale: the first of LC_ALL, LC_CTYPE and LANG that is set.
bool LocaleIsUtf8();

inline FileIdentity IdentityOf(const struct stat& st) {
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

// `handler` for `signal`, with `masked` blocked while it runs and system
// calls restarted after it; a signal the process was started with ignored
// (nohup, a background job) stays ignored unless `handler` ignores it too.
void InstallHandler(int signal, void (*handler)(int), std::span<const int> masked);
// Ends the process by `signal` itself, with its default action; returns
// only where that action is to go on. Async-signal-safe.
void DieBySignal(int signal);

}  // namespace verslab::posix
