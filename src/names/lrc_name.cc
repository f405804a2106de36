/*
 * Builds an output name purely as text, by cutting a file name at its extension and appending
 * another.
 */
#include "names/lrc_name.h"

namespace verslab::names {

std::string LrcName(std::string_view file, std::string_view separators) { return MadeName(file, separators, ".lrc"); }

std::string MadeName(std::string_view file, std::string_view separators, std::string_view extension) {
  const std::size_t lastSeparator = file.find_last_of(separators);
  const std::size_t componentStart = lastSeparator == std::string_view::npos ? 0 : lastSeparator + 1;
  const std::size_t dot = file.rfind('.');
  // A dot in a folder's name does not count: with '/' as separator, "a.b/song" has its dot at 1
  // but its component at 4, so nothing is cut.
  const std::size_t stemEnd = dot != std::string_view::npos && dot >= componentStart ? dot : file.size();
  return std::string(file.substr(0, stemEnd)).append(extension);
}

}  // namespace verslab::names
