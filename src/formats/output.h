// What every renderer shares: the text handed out in pieces, the times with
// the offset applied, the digits, and words written with the characters a
// format would read as its own syntax replaced.
#pragma once

#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/format.h"
#include "timed/timed_lyric.h"

namespace verslab::formats::detail {

// Collects whole lines and hands them on 64 KiB at a time: a JSON of 165 MB
// took a quarter less system time than in pieces of 16 KiB.
class Output {
 public:
  explicit Output(const Writer& write) : write_(write) { text_.reserve(kPiece + 1024); }
  std::string& Text() { return text_; }
  // After a whole line; false once the writer has asked to stop.
  bool LineDone() {
    if (text_.size() < kPiece) return true;
    return Flush();
  }
  bool Flush() {
    if (text_.empty()) return true;
    const bool more = write_(text_);
    text_.clear();
    return more;
  }

 private:
  static constexpr std::size_t kPiece = 64 * 1024;
  const Writer& write_;
  std::string text_;
};

// Milliseconds from the start of the song as written: the offset added,
// never before 0.
class Clock {
 public:
  explicit Clock(std::int64_t offsetMilliseconds) : offset_(offsetMilliseconds) {}
  std::int64_t Milliseconds(std::uint32_t centiseconds) const {
    const std::int64_t at = std::int64_t{centiseconds} * 10 + offset_;
    return at < 0 ? 0 : at;
  }

 private:
  std::int64_t offset_;
};

// Hundredths for the formats that count them, rounded half up.
inline std::int64_t Centiseconds(std::int64_t milliseconds) { return (milliseconds + 5) / 10; }

// `n` in decimal, at least `width` digits.
inline void AppendNumber(std::uint64_t n, int width, std::string& out) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
  const int count = static_cast<int>(end - digits);
  if (count < width) out.append(static_cast<std::size_t>(width - count), '0');
  out.append(digits, end);
}
// `n` below 100 as two digits: the fields of a clock time.
inline void AppendTwoDigits(std::uint64_t n, std::string& out) {
  const char digits[2] = {static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)};
  out.append(digits, 2);
}

// What each ASCII character becomes in a format's text, and which bytes
// are replaced at all, so that the words are scanned at the speed of a
// table look-up.
class Replacements {
 public:
  constexpr void Set(char c, std::string_view with) {
    with_[static_cast<unsigned char>(c)] = with;
    replaced_[static_cast<unsigned char>(c)] = true;
  }
  constexpr bool Replaced(unsigned char c) const { return replaced_[c]; }
  constexpr std::string_view With(unsigned char c) const { return with_[c]; }

 private:
  std::array<std::string_view, 128> with_{};
  std::array<bool, 256> replaced_{};
};
void AppendReplaced(std::string_view text, const Replacements& replacements, std::string& out);

// A line of words as the renderers see it: its times and its syllables',
// with the offset applied, each syllable within the line and none before
// the one before it.
struct TimedSyllable {
  std::int64_t start = 0;
  std::int64_t end = 0;
  std::string_view text;
};
struct TimedWords {
  std::int64_t start = 0;
  std::int64_t end = 0;
  std::vector<TimedSyllable> syllables;  // reused from line to line
  bool blank = true;                     // no syllable holds more than blanks
};
// False for a line without syllables (a break or a clearing stamp).
bool WordsOf(const timed::LineList& lines, std::size_t i, const Clock& clock, TimedWords& words);

// How many leading blanks `text` has.
inline std::size_t LeadingBlanks(std::string_view text) {
  std::size_t n = 0;
  while (n < text.size() && text[n] == ' ') ++n;
  return n;
}

}  // namespace verslab::formats::detail
