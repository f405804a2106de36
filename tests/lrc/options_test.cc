#include "lrc/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace verslab::lrc {
namespace {

// What a command line gave, compactly: "f w o=OUT e=NAME | FILE FILE" or
// the usage error.
std::string Describe(const ParsedOptions& p) {
  if (!p.usageError.empty()) return "error: " + p.usageError;
  const Options& o = p.options;
  std::string d;
  if (o.help) d += "help ";
  if (o.version) d += "version ";
  if (o.force) d += "f ";
  if (o.words) d += "w ";
  if (o.output) d += "o=" + *o.output + " ";
  if (o.encoding) d += "e=" + *o.encoding + " ";
  d += "|";
  for (const std::string& f : o.files) d += " " + f;
  return d;
}

TEST(LrcOptions, CommandLines) {
  const struct {
    std::vector<std::string> args;
    std::string parsed;
  } cases[] = {
      {{"a.kar"}, "| a.kar"},
      {{"a.kar", "b.mid", "c"}, "| a.kar b.mid c"},
      {{"-f", "a.kar"}, "f | a.kar"},
      {{"--force", "--words", "a.kar"}, "f w | a.kar"},
      {{"-o", "x.lrc", "a.kar"}, "o=x.lrc | a.kar"},
      {{"-ox.lrc", "a.kar"}, "o=x.lrc | a.kar"},
      {{"-fo", "x.lrc", "a.kar"}, "f o=x.lrc | a.kar"},
      {{"--output=x.lrc", "a.kar"}, "o=x.lrc | a.kar"},
      {{"--output", "x.lrc", "a.kar"}, "o=x.lrc | a.kar"},
      {{"-o", "-", "a.kar"}, "o=- | a.kar"},
      {{"a.kar", "-o", "-"}, "o=- | a.kar"},
      {{"--encoding", "cp1251", "a.kar"}, "e=cp1251 | a.kar"},
      {{"--encoding=koi8-r", "a.kar"}, "e=koi8-r | a.kar"},
      {{"--", "-f", "--words", "-"}, "| -f --words -"},
      {{"a.kar", "--", "-o"}, "| a.kar -o"},
      {{"--help"}, "help |"},
      {{"--version"}, "version |"},
      {{"--help", "a.kar", "b.kar", "-o", "x"}, "help o=x | a.kar b.kar"},
      {{}, "error: no FILE given"},
      {{"-f"}, "error: no FILE given"},
      {{"-o", "x.lrc", "a.kar", "b.kar"}, "error: option '-o' takes one FILE only"},
      {{"a.kar", "-o"}, "error: option '-o' needs a value"},
      {{"-o", "", "a.kar"}, "error: option '-o' needs a value"},
      {{"--output=", "a.kar"}, "error: option '--output' needs a value"},
      {{"a.kar", "--encoding"}, "error: option '--encoding' needs a value"},
      {{"-o", "x", "-o", "y", "a.kar"}, "error: option '-o' is given twice"},
      {{"--encoding=a", "--encoding=b", "a.kar"}, "error: option '--encoding' is given twice"},
      {{"-x", "a.kar"}, "error: unknown option '-x'"},
      {{"-fx", "a.kar"}, "error: unknown option '-x'"},
      {{"--forc", "a.kar"}, "error: unknown option '--forc'"},
      {{"--words=yes", "a.kar"}, "error: option '--words' takes no value"},
      {{"-"}, "error: standard input is not read: name a FILE"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Describe(ParseOptions(c.args)), c.parsed) << ::testing::PrintToString(c.args);
  }
}

}  // namespace
}  // namespace verslab::lrc
