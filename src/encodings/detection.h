// Which encoding words whose encoding nobody named are in. The same answer
// on every host: libuchardet, compiled in, says which script; within the
// script, language statistics say which of its encodings.
#pragma once

#include <optional>
#include <string_view>

#include "encodings/encodings.h"

namespace verslab::encodings {

struct Detection {
  Encoding encoding = Encoding::kUtf8;
  // False where nothing was left to detect: a byte-order mark, text that is
  // ASCII or valid UTF-8.
  bool detected = false;
};

// `sample`: the raw bytes of the candidate words, all of them, an LF
// between events.
Detection Detect(std::string_view sample);

// The UTF-16 that a byte-order mark at the start of the words, or of one of
// their lines, names.
std::optional<Encoding> ByteOrderMark(std::string_view sample);

// libuchardet's own answer for `sample`, "" for none (for the tests).
std::string_view UchardetAnswer(std::string_view sample);

// What the statistics cost `encoding` reading `sample` (lower is likelier),
// at the best of the languages they know (for the tests and measurements).
long StatisticsCost(Encoding encoding, std::string_view sample);

// The statistics' cost of the characters beyond ASCII alone, for each of
// them: how like the words of some language `encoding` makes them.
long LetterCost(Encoding encoding, std::string_view sample);

// What an East Asian reading's characters beyond ASCII cost, each, in the
// likeliest of Chinese, Japanese and Korean.
long EastAsianCharacterCost(Encoding encoding, std::string_view sample);

}  // namespace verslab::encodings
