// The command line of verslab-lrc, in the usual shape of a Unix tool: short
// options that may be bundled (-fo OUT), long ones with their value after
// `=` or as the next word, `--` ending the options. Pure.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "formats/format.h"

namespace verslab::lrc {

struct Options {
  bool help = false;
  bool version = false;
  bool force = false;
  bool words = false;
  bool listEncodings = false;  // --list-encodings
  bool verbose = false;        // -v, --verbose: each file's encoding
  std::optional<std::string> output;    // -o OUT; "-" is standard output
  std::optional<std::string> encoding;  // --encoding NAME
  std::optional<formats::Format> format;  // --format FORMAT
  std::optional<std::int32_t> offsetMilliseconds;  // --offset MS
  std::vector<std::string> files;
};

struct ParsedOptions {
  Options options;
  std::string usageError;  // empty when the command line is good
};

ParsedOptions ParseOptions(std::span<const std::string> args);

}  // namespace verslab::lrc
