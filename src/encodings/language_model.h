// The language statistics, made by make_language_model.py.
#pragma once

#include <cstdint>
#include <string_view>

namespace verslab::encodings::model {

// 6 bytes: the runs are walked, and the fewer lines of memory, the sooner.
struct Entry {
  char16_t first, second;  // second 0: the first character alone
  std::uint8_t cost;       // -4 log2 of its share of the language's text
};

// The languages told by their letters, then kEastAsianCount more told by
// their characters alone (no pairs).
extern const unsigned kLanguageCount;
extern const unsigned kEastAsianCount;
extern const std::string_view kLanguages[];
// Sorted by language (a run each, where kEntryStarts says), then first,
// then second. The characters alone of the languages of letters are not
// among them but here: each one's costs in all of those languages, a row of
// kLanguageCount each, in the order of the characters.
extern const Entry kEntries[];
extern const unsigned kEntryCount;
// Where each language's run of kEntries starts, one more for their end.
extern const std::uint32_t kEntryStarts[];
extern const char16_t kCharacters[];
extern const unsigned kCharacterCount;
extern const std::uint8_t kCharacterCosts[];
// Pairs of a blank or a small ASCII letter, by (0 for the blank, 1 to 26
// for a to z) times 27 plus the same of the next: a row of kLanguageCount
// costs each, so that a pair's costs in every language are one look-up.
extern const std::uint8_t kAsciiPairCosts[];

}  // namespace verslab::encodings::model
