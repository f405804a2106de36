/*
 * Runs ParseOptions over a table of command lines and compares each result as one line of text.
 * Describe turns the parsed options, or the usage error, into that text, so a row shows everything
 * the parser set and an unexpected extra option fails it too.
 */
#include "lrc/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace verslab::lrc {
namespace {

// What a command line gave, compactly: "f w o=OUT e=NAME | FILE FILE" or
// the usage error.
std::string Describe(const ParsedOptions& p) {
  // An error hides whatever else was parsed, so error rows pin the message alone.
  if (!p.usageError.empty()) return "error: " + p.usageError;
  const Options& o = p.options;
  std::string d;
  // The order of output is fixed here and does not follow the command line: "--help a.kar b.kar -o
  // x" reads "help o=x | a.kar b.kar".
  if (o.help) d += "help ";
  if (o.version) d += "version ";
  if (o.force) d += "f ";
  if (o.words) d += "w ";
  if (o.output) d += "o=" + *o.output + " ";
  if (o.encoding) d += "e=" + *o.encoding + " ";
  if (o.format) d += "F=" + std::string(formats::NameOf(*o.format)) + " ";
  // Tests whether the option was given, not its value, so "--offset=0" shows "t=0" while a line
  // without the option shows nothing.
  if (o.offsetMilliseconds) d += "t=" + std::to_string(*o.offsetMilliseconds) + " ";
  // The bar is written even without files, which is why "--help" alone reads "help |".
  d += "|";
  for (const std::string& f : o.files) d += " " + f;
  return d;
}

TEST(LrcOptions, CommandLines) {
  // Some rules the rows hold: an option that needs a value takes the next argument whatever it
  // looks like, so "--offset -1500" works and "--offset a.kar" complains about 'a.kar'. "-" is
  // fine as the value of -o but refused as a FILE, unless it follows "--". --help lifts both the
  // need for a FILE and the limit of one FILE with -o. Offsets go up to 2147483647, and one more
  // is refused. Repeating a value option is an error even with the same value.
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
      {{"--format", "srt", "a.kar"}, "F=srt | a.kar"},
      {{"--format=ASS", "-o", "x.vtt", "a.kar"}, "o=x.vtt F=ass | a.kar"},
      {{"--format", "webvtt", "a.kar"}, "error: unknown format 'webvtt' (lrc, srt, vtt, ass or json)"},
      {{"--format=", "a.kar"}, "error: option '--format' needs a value"},
      {{"a.kar", "--format"}, "error: option '--format' needs a value"},
      {{"--format=vtt", "--format=vtt", "a.kar"}, "error: option '--format' is given twice"},
      {{"--offset", "-1500", "a.kar"}, "t=-1500 | a.kar"},
      {{"--offset=+250", "a.kar"}, "t=250 | a.kar"},
      {{"--offset=0", "a.kar"}, "t=0 | a.kar"},
      {{"--offset", "2147483647", "a.kar"}, "t=2147483647 | a.kar"},
      {{"--offset", "2147483648", "a.kar"}, "error: option '--offset' takes whole milliseconds, not '2147483648'"},
      {{"--offset", "1.5", "a.kar"}, "error: option '--offset' takes whole milliseconds, not '1.5'"},
      {{"--offset", "+", "a.kar"}, "error: option '--offset' takes whole milliseconds, not '+'"},
      {{"--offset", "+-1", "a.kar"}, "error: option '--offset' takes whole milliseconds, not '+-1'"},
      {{"--offset", "a.kar"}, "error: option '--offset' takes whole milliseconds, not 'a.kar'"},
      {{"--offset=1", "--offset=2", "a.kar"}, "error: option '--offset' is given twice"},
  };
  for (const auto& c : cases) {
    // The rows have no names, so the arguments are printed to tell which one failed.
    EXPECT_EQ(Describe(ParseOptions(c.args)), c.parsed) << ::testing::PrintToString(c.args);
  }
}

}  // namespace
}  // namespace verslab::lrc
