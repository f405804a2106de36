/*
 * Stateless helpers for start-up and signals: they copy the arguments, look for UTF-8 in the
 * locale variables, and wrap sigaction to install a handler or to end the process by a signal.
 */
#include "platform/posix/shared.h"

#include <signal.h>
#include <strings.h>

#include <cstdlib>
#include <string_view>

namespace verslab::posix {

namespace {

// An unset variable reads as empty, so LocaleIsUtf8 passes over unset and empty ones alike.
std::string_view Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

bool ContainsNoCase(std::string_view text, std::string_view part) {
  for (std::size_t i = 0; i + part.size() <= text.size(); ++i) {
    if (strncasecmp(text.data() + i, part.data(), part.size()) == 0) return true;
  }
  return false;
}

}  // namespace

std::vector<std::string> Arguments(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return args;
}

bool LocaleIsUtf8() {
  std::string_view locale = Env("LC_ALL");
  if (locale.empty()) locale = Env("LC_CTYPE");
  if (locale.empty()) locale = Env("LANG");
  return ContainsNoCase(locale, "UTF-8") || ContainsNoCase(locale, "UTF8");
}

void InstallHandler(int signal, void (*handler)(int), std::span<const int> masked) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  for (const int s : masked) sigaddset(&action.sa_mask, s);
  action.sa_flags = SA_RESTART;  // a break key never shows up as EINTR
  struct sigaction inherited {};
  // Queried before anything changes: installing first and checking afterwards would let a signal
  // in between reach the handler.
  if (sigaction(signal, nullptr, &inherited) != 0) return;
  if (handler != SIG_IGN && inherited.sa_handler == SIG_IGN) return;
  sigaction(signal, &action, nullptr);
}

void DieBySignal(int signal) {
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal, &fallback, nullptr);
  // While its own handler runs, the signal is blocked and raise would only leave it pending; once
  // unblocked, it meets the default action set above.
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, signal);
  sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
  raise(signal);
}

}  // namespace verslab::posix
