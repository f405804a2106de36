/*
 * Finds a run's parameter among its arguments, tests its ending and derives the output's name from
 * it, all by bytes.
 */
#include "rules/naming.h"

#include <algorithm>

namespace verslab {

namespace {
constexpr std::string_view kKarExtension = "KAR";
constexpr std::string_view kTxtExtension = "txt";

bool IsSeparator(char c) { return static_cast<unsigned char>(c) <= 32; }
}  // namespace

std::optional<std::string_view> FirstParameter(std::span<const std::string> args) {
  for (const std::string& arg : args) {
    // An empty argument is skipped too; the result views the string in `args`, which must outlive
    // it.
    if (!std::all_of(arg.begin(), arg.end(), IsSeparator)) return arg;
  }
  return std::nullopt;
}

bool PassesExtensionTest(std::string_view parameter) {
  if (parameter.size() < kKarExtension.size()) return false;
  const std::string_view last = parameter.substr(parameter.size() - kKarExtension.size());
  return std::equal(last.begin(), last.end(), kKarExtension.begin(), [](char c, char want) {
    return (c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c) == want;
  });
}

std::string OutputName(std::string_view parameter) {
  // No dot is needed: "song.kar" gives "song.txt", and "ab", shorter than three, gives "txt".
  std::string name(parameter.substr(0, parameter.size() - std::min(parameter.size(), kTxtExtension.size())));
  return name.append(kTxtExtension);
}

}  // namespace verslab
