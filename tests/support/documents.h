// A document of the source tree, read as the documents' tests look for
// quotes in it: CR LF or LF alike, and a man page's roff undone.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/unroff.h"

#ifndef VERSLAB_SOURCE_DIR
#error "VERSLAB_SOURCE_DIR must name the source tree"
#endif

namespace verslab::testing {

inline std::string ReadDocument(const std::filesystem::path& relative, bool roff) {
  std::ifstream in(std::filesystem::path(VERSLAB_SOURCE_DIR) / relative, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  std::string read = text.str();
  // No quoted text spans a line.
  std::erase(read, '\r');
  return roff ? Unroff(read) : read;
}

}  // namespace verslab::testing
