// A man page's text as its reader sees it, for the documents' tests.
#pragma once

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>

namespace verslab {

// The man page as its reader sees it: the escapes that the quoted texts need,
// and font changes, undone. Read left to right, so that the backslash an
// escape gives never starts another.
inline std::string Unroff(std::string_view roff) {
  static constexpr std::pair<std::string_view, std::string_view> kEscapes[] = {
      {"\\(aq", "'"}, {"\\(dq", "\""}, {"\\(rs", "\\"}, {"\\e", "\\"}, {"\\-", "-"},
      {"\\ ", " "},   {"\\&", ""},     {"\\fB", ""},    {"\\fI", ""},  {"\\fR", ""},
      {"\\fP", ""}};
  std::string plain;
  for (std::size_t i = 0; i < roff.size();) {
    const auto escape = std::find_if(std::begin(kEscapes), std::end(kEscapes),
                                     [&](const auto& e) { return roff.substr(i).starts_with(e.first); });
    if (escape == std::end(kEscapes)) {
      plain += roff[i++];
    } else {
      plain += escape->second;
      i += escape->first.size();
    }
  }
  return plain;
}

}  // namespace verslab
