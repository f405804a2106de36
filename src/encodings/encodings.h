// The encodings karaoke files' words are found in: their names and labels,
// and their conversion to clean UTF-8. Pure: no I/O, the same on every host.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace verslab::encodings {

enum class Encoding : std::uint8_t {
  kUtf8,
  kUtf16Le,
  kUtf16Be,
  kWindows1250,
  kWindows1251,
  kWindows1252,
  kWindows1253,
  kWindows1254,
  kWindows1255,
  kWindows1256,
  kWindows1257,
  kWindows1258,
  kIso8859_1,
  kIso8859_2,
  kIso8859_5,
  kIso8859_7,
  kIso8859_9,
  kIso8859_13,
  kIso8859_15,
  kKoi8R,
  kKoi8U,
  kCp866,
  kCp437,
  kCp850,
  kTis620,
  kWindows874,
  kShiftJis,
  kEucJp,
  kGbk,
  kGb18030,
  kBig5,
  kEucKr,
  kCp949,
};

// The scripts whose encodings a detector can mistake for one another.
enum class Script : std::uint8_t {
  kUnicode,
  kLatin,
  kCyrillic,
  kGreek,
  kHebrew,
  kArabic,
  kThai,
  kJapanese,
  kChinese,
  kKorean,
};

struct EncodingInfo {
  Encoding encoding;
  std::string_view name;  // as --list-encodings and -v print it
  Script script;
  // Other names it is known by (WHATWG labels and usual spellings), lower case.
  std::span<const std::string_view> labels;
};

// Every encoding, in the order of the enumeration.
std::span<const EncodingInfo> AllEncodings();
const EncodingInfo& InfoOf(Encoding);

// The encoding a name or label means, any case, blanks around it ignored;
// false when none does.
bool EncodingNamed(std::string_view label, Encoding& found);

// The name or label nearest to `label` (fewest edits), for a message; empty
// where none is near (more edits than a third of its letters, or two).
std::string_view ClosestLabel(std::string_view label);

// Appends `bytes` in `encoding` as UTF-8: each undecodable byte or sequence
// as U+FFFD, everything else as it is (controls included).
void DecodeAppend(Encoding encoding, std::string_view bytes, std::string& out);

// The same as clean words (AppendCleanUtf8's rules), in one pass; CR and LF
// kept if `keepLineEnds`, for they end lines for the word sources' rules.
void DecodeClean(Encoding encoding, std::string_view bytes, std::string& out, bool keepLineEnds = false);

// DecodeClean for words that come a piece at a time, an event each: what
// their encoding takes is looked up once.
class CleanDecoder {
 public:
  explicit CleanDecoder(Encoding encoding, bool keepLineEnds = false);
  void Append(std::string_view bytes, std::string& out) const;
  Encoding encoding() const { return encoding_; }
  struct Forms;  // a single-byte encoding's clean form of each byte

 private:
  Encoding encoding_;
  bool keepLineEnds_;
  const Forms* forms_;  // null for the others
};

// How many undecodable sequences `bytes` holds in `encoding`, counted up to
// one past `enough` at most.
std::size_t CountUndecodable(Encoding encoding, std::string_view bytes,
                             std::size_t enough = static_cast<std::size_t>(-1));

// Whether `bytes` holds no undecodable sequence in `encoding`: the first
// one ends the look.
bool DecodesWhole(Encoding encoding, std::string_view bytes);

// Each code of `bytes` in `encoding` as its code point, an undecodable one
// as U+FFFD.
std::u32string CodePointsOf(Encoding encoding, std::string_view bytes);
// The same, and how many were undecodable, counted as CountUndecodable does:
// it stops once more than `enough` are.
std::u32string CodePointsOf(Encoding encoding, std::string_view bytes, std::size_t enough,
                            std::size_t& undecodable);
// The same in half the memory, for a single-byte encoding: its characters
// are all below U+10000 (one beyond, which none has, reads as U+FFFD).
std::u16string BmpCodePointsOf(Encoding encoding, std::string_view bytes);

// For a single-byte encoding: the characters of the bytes 80 to FF, each
// alone (U+FFFD where it has none). Windows-1258 composes a letter with a
// tone mark (U+0300 to U+036F) after it; the others read a byte as one
// character whatever its neighbours.
std::optional<std::array<char32_t, 128>> ByteCharacters(Encoding encoding);

// Well-formed UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool IsValidUtf8(std::string_view text);

// Appends `text` (UTF-8, ill-formed bytes as U+FFFD) as clean words: control
// characters (C0, DEL, C1) and format characters left out (bidi controls,
// zero-width characters, U+2028/2029, U+FEFF, tag characters...) except the
// joiners U+200C and U+200D that scripts need; a tab becomes a blank.
void AppendCleanUtf8(std::string_view text, std::string& out);

// Whether a code point is one AppendCleanUtf8 leaves out.
bool IsLeftOut(char32_t c);

// Appends the UTF-8 form of code point `c`.
void AppendCodePoint(char32_t c, std::string& out);

}  // namespace verslab::encodings
