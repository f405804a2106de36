// What every renderer shares: the text handed out in pieces, the times with
// the offset applied, the digits, and words written with the characters a
// format would read as its own syntax replaced.
#pragma once

#include <array>
#include <cstring>
#include <memory>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/format.h"
#include "timed/timed_lyric.h"

namespace verslab::formats::detail {

// The text being made: appends that the compiler sees whole, since a
// syllable of JSON or WebVTT is a dozen of them and std::string's own
// append is a call each.
class TextBuffer {
 public:
  void operator+=(char c) {
    Room(1);
    data_[size_++] = c;
  }
  void operator+=(std::string_view text) { append(text.data(), text.size()); }
  void append(const char* text, std::size_t n) {
    if (n == 0) return;  // an empty view may hold no pointer, nor the buffer yet
    Room(n);
    std::memcpy(data_.get() + size_, text, n);
    size_ += n;
  }
  void append(std::string_view text, std::size_t from, std::size_t n = std::string_view::npos) {
    text = text.substr(from, n);
    append(text.data(), text.size());
  }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  void clear() { size_ = 0; }
  std::string_view View() const { return {data_.get(), size_}; }

 private:
  void Room(std::size_t n) {
    if (size_ + n > capacity_) Grow(size_ + n);
  }
  void Grow(std::size_t needed);
  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

// Collects whole lines and hands them on 64 KiB at a time: a JSON of 165 MB
// took a quarter less system time than in pieces of 16 KiB.
class Output {
 public:
  explicit Output(const Writer& write) : write_(write) {}
  TextBuffer& Text() { return text_; }
  // After a whole line; false once the writer has asked to stop.
  bool LineDone() {
    if (text_.size() < kPiece) return true;
    return Flush();
  }
  bool Flush() {
    if (text_.empty()) return true;
    const bool more = write_(text_.View());
    text_.clear();
    return more;
  }

 private:
  static constexpr std::size_t kPiece = 64 * 1024;
  const Writer& write_;
  TextBuffer text_;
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

// `n` in decimal, at least `width` digits (up to 20), two digits at a
// time: a syllable of JSON writes two numbers, of WebVTT one.
inline constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";
// Writes at `at`, which has room for 20 characters; returns the end. The
// pieces of a time or of a JSON record are put together this way and
// appended at once.
inline char* PutNumber(std::uint64_t n, int width, char* at) {
  char digits[20];
  char* const end = digits + sizeof digits;
  char* first = end;
  while (n >= 100) {
    first -= 2;
    std::memcpy(first, kDigitPairs + n % 100 * 2, 2);
    n /= 100;
  }
  if (n >= 10) {
    first -= 2;
    std::memcpy(first, kDigitPairs + n * 2, 2);
  } else {
    *--first = static_cast<char>('0' + n);
  }
  while (end - first < width) *--first = '0';
  std::memcpy(at, first, static_cast<std::size_t>(end - first));
  return at + (end - first);
}
// `n` below 100 as two digits: the fields of a clock time.
inline char* PutTwoDigits(std::uint64_t n, char* at) {
  std::memcpy(at, kDigitPairs + n * 2, 2);
  return at + 2;
}
inline char* Put(std::string_view text, char* at) {
  std::memcpy(at, text.data(), text.size());
  return at + text.size();
}
inline void AppendNumber(std::uint64_t n, int width, TextBuffer& out) {
  char digits[20];
  out.append(digits, static_cast<std::size_t>(PutNumber(n, width, digits) - digits));
}
inline void AppendTwoDigits(std::uint64_t n, TextBuffer& out) { out.append(kDigitPairs + n * 2, 2); }

// What each ASCII character becomes in a format's text, and which bytes
// are replaced at all, so that the words are scanned at the speed of a
// table look-up. Only ASCII is ever replaced: AppendReplaced passes over
// the bytes beyond it in runs.
class Replacements {
 public:
  constexpr void Set(char c, std::string_view with) {
    with_.at(static_cast<unsigned char>(c)) = with;
    replaced_.at(static_cast<unsigned char>(c)) = true;
  }
  constexpr bool Replaced(unsigned char c) const { return c < replaced_.size() && replaced_[c]; }
  constexpr std::string_view With(unsigned char c) const { return with_[c]; }

 private:
  std::array<std::string_view, 128> with_{};
  std::array<bool, 128> replaced_{};
};
void AppendReplaced(std::string_view text, const Replacements& replacements, TextBuffer& out);

// Braces (an override block) and the backslash (`\N`, `\h`) as characters
// that read alike: ASS reads them as markup, and ffmpeg and mpv show every
// other format's text through it. Each format's own table starts here.
constexpr Replacements AssMarkupLookAlikes() {
  Replacements r{};
  r.Set('{', "\u2774");   // ❴
  r.Set('}', "\u2775");   // ❵
  r.Set('\\', "\u2216");  // ∖
  return r;
}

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
  std::string_view text;                 // the syllables' texts, back to back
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
