#include "encodings/detection.h"

#include <uchardet.h>

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "encodings/language_model.h"

namespace verslab::encodings {

namespace {

// libuchardet's answers: the script each names. Its answers for a script
// are where short lyrics mislead it (French words as MAC-CENTRALEUROPE,
// Turkish as ISO-8859-9 or -3, Ukrainian as KOI8-R), so only the script is
// taken from it.
struct Answer {
  std::string_view name;
  Script script;
};
constexpr Answer kAnswers[] = {
    {"ISO-8859-1", Script::kLatin},      {"ISO-8859-2", Script::kLatin},
    {"ISO-8859-3", Script::kLatin},      {"ISO-8859-4", Script::kLatin},
    {"ISO-8859-9", Script::kLatin},      {"ISO-8859-10", Script::kLatin},
    {"ISO-8859-13", Script::kLatin},     {"ISO-8859-15", Script::kLatin},
    {"ISO-8859-16", Script::kLatin},     {"WINDOWS-1250", Script::kLatin},
    {"WINDOWS-1252", Script::kLatin},    {"WINDOWS-1254", Script::kLatin},
    {"WINDOWS-1257", Script::kLatin},    {"WINDOWS-1258", Script::kLatin},
    {"MAC-CENTRALEUROPE", Script::kLatin}, {"IBM852", Script::kLatin},
    {"IBM865", Script::kLatin},          {"VISCII", Script::kLatin},
    {"ISO-8859-5", Script::kCyrillic},   {"WINDOWS-1251", Script::kCyrillic},
    {"KOI8-R", Script::kCyrillic},       {"IBM866", Script::kCyrillic},
    {"IBM855", Script::kCyrillic},       {"MAC-CYRILLIC", Script::kCyrillic},
    {"ISO-8859-7", Script::kGreek},      {"WINDOWS-1253", Script::kGreek},
    {"ISO-8859-8", Script::kHebrew},     {"WINDOWS-1255", Script::kHebrew},
    {"ISO-8859-6", Script::kArabic},     {"WINDOWS-1256", Script::kArabic},
    {"TIS-620", Script::kThai},          {"ISO-8859-11", Script::kThai},
    {"SHIFT_JIS", Script::kJapanese},    {"EUC-JP", Script::kJapanese},
    {"ISO-2022-JP", Script::kJapanese},  {"GB18030", Script::kChinese},
    {"BIG5", Script::kChinese},          {"EUC-TW", Script::kChinese},
    {"HZ-GB-2312", Script::kChinese},    {"ISO-2022-CN", Script::kChinese},
    {"EUC-KR", Script::kKorean},         {"UHC", Script::kKorean},
    {"ISO-2022-KR", Script::kKorean},    {"JOHAB", Script::kKorean},
};

// The encodings of the list for each script, the likeliest first: a tie
// goes to the earlier.
constexpr Encoding kLatin[] = {Encoding::kWindows1252, Encoding::kWindows1250, Encoding::kWindows1257,
                               Encoding::kWindows1254, Encoding::kIso8859_15, Encoding::kIso8859_2,
                               Encoding::kIso8859_13, Encoding::kIso8859_9,   Encoding::kIso8859_1,
                               Encoding::kWindows1258, Encoding::kCp850,      Encoding::kCp437};
constexpr Encoding kCyrillic[] = {Encoding::kWindows1251, Encoding::kKoi8R, Encoding::kKoi8U, Encoding::kCp866,
                                  Encoding::kIso8859_5};
constexpr Encoding kGreek[] = {Encoding::kWindows1253, Encoding::kIso8859_7};
constexpr Encoding kHebrew[] = {Encoding::kWindows1255};
constexpr Encoding kArabic[] = {Encoding::kWindows1256};
constexpr Encoding kThai[] = {Encoding::kTis620, Encoding::kWindows874};
constexpr Encoding kSingleByte[] = {
    Encoding::kWindows1252, Encoding::kWindows1250, Encoding::kWindows1251, Encoding::kWindows1257,
    Encoding::kWindows1254, Encoding::kWindows1253, Encoding::kWindows1255, Encoding::kWindows1256,
    Encoding::kTis620,      Encoding::kIso8859_15,  Encoding::kIso8859_2,   Encoding::kKoi8R,
    Encoding::kKoi8U,       Encoding::kCp866,       Encoding::kIso8859_5,   Encoding::kIso8859_7,
    Encoding::kIso8859_13,  Encoding::kIso8859_9,   Encoding::kIso8859_1,   Encoding::kWindows1258,
    Encoding::kWindows874,  Encoding::kCp850,       Encoding::kCp437};
constexpr Encoding kJapanese[] = {Encoding::kShiftJis, Encoding::kEucJp};
constexpr Encoding kChinese[] = {Encoding::kGbk, Encoding::kBig5};
constexpr Encoding kKorean[] = {Encoding::kEucKr};
constexpr Encoding kEastAsian[] = {Encoding::kShiftJis, Encoding::kGbk, Encoding::kBig5, Encoding::kEucKr,
                                   Encoding::kEucJp};

std::span<const Encoding> CandidatesOf(Script script) {
  switch (script) {
    case Script::kLatin: return kLatin;
    case Script::kCyrillic: return kCyrillic;
    case Script::kGreek: return kGreek;
    case Script::kHebrew: return kHebrew;
    case Script::kArabic: return kArabic;
    case Script::kThai: return kThai;
    case Script::kJapanese: return kJapanese;
    case Script::kChinese: return kChinese;
    case Script::kKorean: return kKorean;
    default: return kSingleByte;
  }
}

bool IsEastAsian(Script script) {
  return script == Script::kJapanese || script == Script::kChinese || script == Script::kKorean;
}

// Small letters, as make_language_model.py folds them.
constexpr char32_t FoldedOf(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 0x20;
  if (c < 0x80) return c >= 'a' && c <= 'z' ? c : ' ';
  if ((c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3AB) || (c >= 0x410 && c <= 0x42F)) {
    return c + 0x20;
  }
  if (c >= 0x400 && c <= 0x40F) return c + 0x50;
  if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177) || (c >= 0x490 && c <= 0x4BF) ||
      (c >= 0x1EA0 && c <= 0x1EF9)) {
    return c | 1;
  }
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return c % 2 == 1 ? c + 1 : c;
  if (c == 0x178) return 0xFF;
  return c;
}

// Looked up below U+0500, where most songs' letters are, and among
// Vietnamese's toned letters (U+1E00 to U+1EFF).
template <char32_t kFirst, std::size_t kCount>
constexpr std::array<char16_t, kCount> FoldsFrom() {
  std::array<char16_t, kCount> folds{};
  for (std::size_t i = 0; i < kCount; ++i) folds[i] = static_cast<char16_t>(FoldedOf(kFirst + static_cast<char32_t>(i)));
  return folds;
}
constexpr auto kFolds = FoldsFrom<0, 0x500>();
constexpr auto kVietnameseFolds = FoldsFrom<0x1E00, 0x100>();

char32_t Fold(char32_t c) {
  if (c < kFolds.size()) return kFolds[c];
  if (c - 0x1E00 < kVietnameseFolds.size()) return kVietnameseFolds[c - 0x1E00];
  return FoldedOf(c);
}

// Costs, in the model's units (-4 log2 of a share).
constexpr long kUnseenCharacter = 90;   // about one in six million (make_language_model.py's too)
constexpr long kUnseenPairPenalty = 16; // a pair never seen beside its characters (the same)
constexpr long kUndecodable = 400;      // an undecodable byte or a control: rarer than any letter


// The model indexed once, for the look-ups a song makes by the thousand:
// each character's row of costs in every letter language, one look-up for
// them all; and each language's run of entries, where the generator says
// it starts (searching 15,000 entries for them read memory no song needs).
class ModelIndex {
 public:
  static const ModelIndex& Get() {
    static const ModelIndex index;
    return index;
  }

  const model::Entry* Find(unsigned language, char32_t first, char32_t second) const {
    if (first > 0xFFFF || second > 0xFFFF) return nullptr;
    const auto less = [](const model::Entry& a, const model::Entry& b) {
      return a.first != b.first ? a.first < b.first : a.second < b.second;
    };
    const model::Entry key{static_cast<char16_t>(first), static_cast<char16_t>(second), 0};
    const model::Entry* begin = model::kEntries + model::kEntryStarts[language];
    const model::Entry* end = model::kEntries + model::kEntryStarts[language + 1];
    const model::Entry* found = std::lower_bound(begin, end, key, less);
    return found == end || less(key, *found) ? nullptr : found;
  }

  // A language's run of entries, by character then neighbour.
  std::span<const model::Entry> Run(unsigned language) const {
    return {model::kEntries + model::kEntryStarts[language], model::kEntries + model::kEntryStarts[language + 1]};
  }

  // What `c` alone costs in each letter language, in their order; null
  // where none has seen it.
  const std::uint8_t* Row(char32_t c) const {
    std::size_t row = 0;
    if (c < kDirect) {
      const std::uint8_t block = blockOf_[c / kBlock];
      row = block == 0 ? 0 : rowOfDirect_[(block - 1) * kBlock + c % kBlock];
    } else {
      const char16_t* end = model::kCharacters + model::kCharacterCount;
      const char16_t* at = c > 0xFFFF ? end : std::lower_bound(model::kCharacters, end, static_cast<char16_t>(c));
      row = at != end && *at == c ? static_cast<std::size_t>(at - model::kCharacters) + 1 : 0;
    }
    return row == 0 ? nullptr : model::kCharacterCosts + (row - 1) * model::kLanguageCount;
  }

 private:
  // Rows are found by character directly below this, by a search above,
  // where the letter languages have a score of characters (U+2013, U+FFFD...).
  static constexpr char32_t kDirect = 0x2000;
  // ... in blocks of this many, only those that hold a character: a few
  // KiB to clear, not 16.
  static constexpr char32_t kBlock = 128;

  // Out of line, so that Get() is a check that inlines.
  [[gnu::noinline]] ModelIndex() {
    std::size_t blocks = 0;
    for (unsigned i = 0; i < model::kCharacterCount && model::kCharacters[i] < kDirect; ++i) {
      std::uint8_t& block = blockOf_[model::kCharacters[i] / kBlock];
      if (block == 0) {
        block = static_cast<std::uint8_t>(++blocks);
        rowOfDirect_.resize(blocks * kBlock, 0);
      }
      rowOfDirect_[(block - 1) * kBlock + model::kCharacters[i] % kBlock] = static_cast<std::uint16_t>(i + 1);
    }
  }

  std::array<std::uint8_t, kDirect / kBlock> blockOf_{};  // 1 + each block's place in rowOfDirect_; 0 for none
  std::vector<std::uint16_t> rowOfDirect_;  // 1 + the row of each character of the blocks; 0 for none
};

// Moves `at` along a run of entries to (first, second), keys taken in their
// order, so that each run is walked once beside them: the entry there, or
// null where the run has none.
const model::Entry* WalkTo(std::span<const model::Entry> run, std::span<const model::Entry>::iterator& at,
                           char32_t first, char32_t second) {
  while (at != run.end() && (at->first < first || (at->first == first && at->second < second))) ++at;
  return at != run.end() && at->first == first && at->second == second ? &*at : nullptr;
}

// The same by a search from `at` on: for a few dozen keys along a run of a
// thousand entries, most of them in memory not read yet.
const model::Entry* SearchTo(std::span<const model::Entry> run, std::span<const model::Entry>::iterator& at,
                             char32_t first, char32_t second) {
  at = std::partition_point(at, run.end(), [&](const model::Entry& e) {
    return e.first < first || (e.first == first && e.second < second);
  });
  return at != run.end() && at->first == first && at->second == second ? &*at : nullptr;
}

long CharacterCost(unsigned language, char32_t c) {
  if (language < model::kLanguageCount) {
    const std::uint8_t* row = ModelIndex::Get().Row(c);
    return row != nullptr ? row[language] : kUnseenCharacter;
  }
  const model::Entry* e = ModelIndex::Get().Find(language, c, 0);
  return e != nullptr ? e->cost : kUnseenCharacter;
}

// Costs summed in each letter language, in 32 bits: the statistics read
// kStatisticsSample bytes at most, and no cost passes kUndecodable, so no
// sum comes near 2^31. Rows are added in 16-bit products, which vectorize.
class LanguageSums {
 public:
  LanguageSums() : sums_(model::kLanguageCount, 0) {}

  // Adds `n` times a row of costs, one a language.
  void AddRow(long n, const std::uint8_t* row) {
    for (; n > 0x7FFF; n -= 0x7FFF) AddRow16(0x7FFF, row);
    AddRow16(static_cast<std::int16_t>(n), row);
  }
  void AddToAll(long cost) {
    for (std::int32_t& sum : sums_) sum += static_cast<std::int32_t>(cost);
  }
  std::vector<long> Plus(std::vector<long> costs) const {
    for (std::size_t language = 0; language < costs.size(); ++language) costs[language] += sums_[language];
    return costs;
  }

 private:
  void AddRow16(std::int16_t n, const std::uint8_t* row) {
    std::int32_t* const sums = sums_.data();
    for (unsigned language = 0; language < model::kLanguageCount; ++language) {
      sums[language] += std::int32_t{n} * std::int16_t{row[language]};
    }
  }

  std::vector<std::int32_t> sums_;
};

// Adds `n` times what `c` alone costs in each letter language.
void AddCharacterCosts(char32_t c, long n, LanguageSums& sums) {
  if (n == 0) return;
  const std::uint8_t* row = c == 0xFFFD ? nullptr : ModelIndex::Get().Row(c);
  if (row == nullptr) return sums.AddToAll(n * (c == 0xFFFD ? kUndecodable : kUnseenCharacter));
  sums.AddRow(n, row);
}

// `costs` with what the characters alone cost in each letter language.
std::vector<long> WithCharacters(const std::vector<std::pair<char32_t, long>>& characters, std::vector<long> costs) {
  LanguageSums sums;
  for (const auto& [c, n] : characters) AddCharacterCosts(c, n, sums);
  return sums.Plus(std::move(costs));
}

bool IsBad(char32_t c) { return c == 0xFFFD || (c >= 0x80 && c <= 0x9F); }

// The cost of a pair of neighbours in a language, given its entry there
// (null where the language has none).
long PairCost(unsigned language, char32_t a, char32_t b, const model::Entry* pair) {
  if (pair != nullptr) return pair->cost;
  return CharacterCost(language, a) + CharacterCost(language, b) + kUnseenPairPenalty;
}

// The text folded for the statistics: small letters, a blank for each run of
// what is not a letter of ASCII, U+FFFD for what is undecodable.
template <typename Text, typename Each>
void ForEachFolded(const Text& text, Each&& each) {
  each(U' ');
  char32_t last = ' ';
  for (const char32_t c : text) {
    const char32_t f = IsBad(c) ? 0xFFFD : Fold(c);
    if (f == ' ' && last == ' ') continue;
    each(f);
    last = f;
  }
  each(U' ');
}

std::u32string Folded(const std::u32string& text) {
  std::u32string folded;
  folded.reserve(text.size() + 2);
  ForEachFolded(text, [&](char32_t f) { folded.push_back(f); });
  return folded;
}

// What the ASCII letters of the text cost in each language: the same in
// every encoding, it says which language the text is likeliest in.
std::vector<long> AsciiCosts(std::string_view sample) {
  // As Folded() sees the text with every byte beyond ASCII a blank: 0 for
  // the blank, 1 to 26 for a letter.
  static constexpr std::array<std::uint8_t, 256> kIndex = [] {
    std::array<std::uint8_t, 256> index{};
    for (unsigned c = 0; c < 26; ++c) index['a' + c] = index['A' + c] = static_cast<std::uint8_t>(c + 1);
    return index;
  }();
  std::array<std::uint32_t, 27 * 27> counts{};
  unsigned previous = 0;
  for (const char c : sample) {
    const unsigned k = kIndex[static_cast<unsigned char>(c)];
    if (k == 0 && previous == 0) continue;
    ++counts[previous * 27 + k];
    previous = k;
  }
  if (previous != 0) ++counts[previous * 27];
  // Only the pairs there are: words beyond ASCII have few.
  std::array<std::uint16_t, 27 * 27> seen;
  std::size_t kinds = 0;
  for (unsigned k = 0; k < 27 * 27; ++k) {
    if (counts[k] != 0) seen[kinds++] = static_cast<std::uint16_t>(k);
  }
  LanguageSums sums;
  for (std::size_t i = 0; i < kinds; ++i) {
    sums.AddRow(counts[seen[i]], model::kAsciiPairCosts + std::size_t{seen[i]} * model::kLanguageCount);
  }
  return sums.Plus(std::vector<long>(model::kLanguageCount, 0));
}

// What a reading's characters beyond ASCII are, counted: each character
// alone, each pair of neighbours with one of them beyond ASCII, and the
// undecodable ones. Scores made from it cost a look-up for each distinct
// character or pair, not for each one.
struct Profile {
  std::vector<std::pair<char32_t, long>> characters;
  std::vector<std::pair<std::uint64_t, long>> pairs;
  long undecodable = 0;
};

// Each key with how often it comes, in the order first seen: counted in a
// table, for a sort of a song's thousands of pairs cost more than all else.
// The table grows with the keys that differ, not with how many come: a
// song's pairs are thousands, its distinct ones hundreds, and each page of
// memory a process first touches costs more than a thousand look-ups.
template <typename Key>
class Counter {
 public:
  Counter() : slots_(std::size_t{1} << bits_, 0) {}

  void Add(Key k) {
    std::size_t slot = SlotOf(k);
    while (slots_[slot] != 0) {
      std::pair<Key, long>& seen = counted_[slots_[slot] - 1];
      if (seen.first == k) {
        ++seen.second;
        return;
      }
      slot = (slot + 1) & (slots_.size() - 1);
    }
    Insert(k, slot);
  }

  std::size_t Distinct() const { return counted_.size(); }
  std::vector<std::pair<Key, long>> Take() { return std::move(counted_); }

 private:
  std::size_t SlotOf(Key k) const {
    return static_cast<std::size_t>((static_cast<std::uint64_t>(k) * 0x9E3779B97F4A7C15u) >> (64 - bits_));
  }

  // Out of line: a key seen before, the common case, is then a few
  // instructions where it is counted.
  [[gnu::noinline]] void Insert(Key k, std::size_t slot) {
    counted_.emplace_back(k, 1);
    slots_[slot] = static_cast<std::uint32_t>(counted_.size());
    if (2 * counted_.size() > slots_.size()) Grow();
  }

  void Grow() {
    ++bits_;
    slots_.assign(std::size_t{1} << bits_, 0);
    for (std::size_t i = 0; i < counted_.size(); ++i) {
      std::size_t slot = SlotOf(counted_[i].first);
      while (slots_[slot] != 0) slot = (slot + 1) & (slots_.size() - 1);
      slots_[slot] = static_cast<std::uint32_t>(i + 1);
    }
  }

  unsigned bits_ = 6;
  std::vector<std::uint32_t> slots_;  // 1 + the key's place in `counted_`; 0 for none
  std::vector<std::pair<Key, long>> counted_;
};

// The characters beyond ASCII of a folded text, counted.
std::vector<std::pair<char32_t, long>> CharactersOf(const std::u32string& folded) {
  Counter<char32_t> characters;
  for (std::size_t i = 1; i < folded.size(); ++i) {
    if (folded[i] >= 0x80 && folded[i] != 0xFFFD) characters.Add(folded[i]);
  }
  return characters.Take();
}

template <typename Text>
Profile ProfileOf(const Text& text) {
  Counter<char32_t> characters;
  Counter<std::uint64_t> pairs;
  Profile profile;
  // Folded as it is read, each character beside the one before.
  char32_t a = 0;
  bool first = true;
  ForEachFolded(text, [&](char32_t b) {
    const char32_t before = a;
    a = b;
    if (first) {
      first = false;
      return;
    }
    if (b >= 0x80 && b != 0xFFFD) characters.Add(b);
    if (before < 0x80 && b < 0x80) return;
    if (b == 0xFFFD) {
      ++profile.undecodable;
    } else if (before != 0xFFFD) {
      pairs.Add(static_cast<std::uint64_t>(before) << 32 | b);
    }
  });
  profile.characters = characters.Take();
  profile.pairs = pairs.Take();
  return profile;
}

// The languages the pairs are weighed in: the likeliest few by their
// characters alone, and only those near the likeliest (within an eighth,
// or 200): the others do not win on their pairs.
constexpr std::size_t kLanguagesWeighed = 4;

bool Near(long cost, long best) { return cost <= best + std::max(200L, best / 8); }

// What each language costs a reading's ASCII letters and its characters
// alone, undecodable ones left out.
std::vector<long> AloneCosts(const Profile& profile, const std::vector<long>& asciiCosts) {
  return WithCharacters(profile.characters, asciiCosts);
}

// The cost of a reading at the best of the languages: its ASCII letters'
// cost in the language, and the characters beyond ASCII with their
// neighbours, which are all that the encodings of one script read
// differently. `costs`: AloneCosts() of the profile. Puts the profile's
// pairs in order. A cost past `atMost` is not summed to its end: what is
// given then is past it too.
long ProfileCost(Profile& profile, const std::vector<long>& asciiCosts, const std::vector<long>& costs,
                 long atMost = std::numeric_limits<long>::max()) {
  std::vector<std::pair<long, unsigned>> alone;
  for (unsigned language = 0; language < model::kLanguageCount; ++language) alone.emplace_back(costs[language], language);
  const std::size_t weighed = std::min(kLanguagesWeighed, alone.size());
  std::partial_sort(alone.begin(), alone.begin() + static_cast<std::ptrdiff_t>(weighed), alone.end());
  // In order, for WalkTo: it finds them as PairCost does.
  std::vector<std::pair<std::uint64_t, long>>& pairs = profile.pairs;
  std::sort(pairs.begin(), pairs.end());
  // No pair costs less than nothing: a sum past the best stays past it.
  long best = atMost == std::numeric_limits<long>::max() ? atMost : std::max(atMost, -1L) + 1;
  for (std::size_t k = 0; k < weighed && Near(alone[k].first, alone[0].first); ++k) {
    const unsigned language = alone[k].second;
    const std::span<const model::Entry> run = ModelIndex::Get().Run(language);
    auto at = run.begin();
    long cost = asciiCosts[language] + profile.undecodable * kUndecodable;
    for (const auto& [key, n] : pairs) {
      const auto a = static_cast<char32_t>(key >> 32), b = static_cast<char32_t>(key & 0xFFFFFFFF);
      cost += n * PairCost(language, a, b, WalkTo(run, at, a, b));
      if (cost >= best) break;
    }
    best = std::min(best, cost);
  }
  return best;
}

long ProfileCost(Profile& profile, const std::vector<long>& asciiCosts, long atMost = std::numeric_limits<long>::max()) {
  return ProfileCost(profile, asciiCosts, AloneCosts(profile, asciiCosts), atMost);
}

long TextCost(const std::u32string& text, const std::vector<long>& asciiCosts) {
  Profile profile = ProfileOf(text);
  return ProfileCost(profile, asciiCosts);
}

// A sample as Folded() has it in any reading in which each byte is one
// character: the ASCII is the same in all of them, so the bytes beyond it,
// alone and with their neighbours, are counted once for every reading.
struct ByteProfile {
  std::array<long, 128> beyond{};                   // each byte 80 to FF
  std::vector<std::pair<std::uint64_t, long>> pairs;  // BytePairsOf(), once asked for
};

// The bytes beyond ASCII; the pairs are BytePairsOf()'s.
ByteProfile ByteProfileOf(std::string_view sample) {
  // Every byte counted, with no branch to guess; the half beyond ASCII kept.
  std::array<std::uint32_t, 256> counts{};
  for (const char c : sample) ++counts[static_cast<unsigned char>(c)];
  ByteProfile profile;
  std::copy(counts.begin() + 0x80, counts.end(), profile.beyond.begin());
  return profile;
}

// Neighbours, one beyond ASCII (first << 8 | second), counted only where a
// reading's pairs are weighed: most songs are told by their characters alone.
std::vector<std::pair<std::uint64_t, long>> BytePairsOf(std::string_view sample) {
  Counter<std::uint64_t> pairs;
  unsigned previous = ' ';
  const auto put = [&](unsigned b) {
    if (b >= 0x80 || previous >= 0x80) pairs.Add(previous << 8 | b);
    previous = b;
  };
  for (const char c : sample) {
    const unsigned b = static_cast<unsigned char>(c);
    const unsigned small = b | 0x20u;
    if (b >= 0x80 || (small >= 'a' && small <= 'z')) {
      put(b >= 0x80 ? b : small);
    } else if (previous != ' ') {
      put(' ');
    }
  }
  put(' ');
  return pairs.Take();
}

// The folded character of each byte beyond ASCII, where each byte of the
// sample is one character in the encoding; U+FFFD for what is undecodable.
using ByteFolding = std::array<char32_t, 128>;

// `characters`: ByteCharacters() of the encoding.
std::optional<ByteFolding> FoldingOf(const std::array<char32_t, 128>& characters, const std::array<long, 128>& beyond) {
  ByteFolding folding;
  for (std::size_t i = 0; i < folding.size(); ++i) {
    const char32_t c = characters[i];
    // A tone mark may compose with the letter before it (Windows-1258).
    if (c >= 0x300 && c <= 0x36F && beyond[i] > 0) return std::nullopt;
    folding[i] = IsBad(c) ? 0xFFFD : Fold(c);
  }
  return folding;
}

std::optional<ByteFolding> FoldingOf(Encoding encoding, const std::array<long, 128>& beyond) {
  const std::optional<std::array<char32_t, 128>> characters = ByteCharacters(encoding);
  return characters ? FoldingOf(*characters, beyond) : std::nullopt;
}

// ProfileOf() of the sample's reading, from its bytes' profile; its pairs
// left out unless asked for.
Profile ProfileOf(const ByteProfile& bytes, const ByteFolding& folding, bool withPairs) {
  const auto folded = [&](std::uint64_t b) { return b >= 0x80 ? folding[b - 0x80] : static_cast<char32_t>(b); };
  Profile profile;
  // Sized at once: a profile is made for each reading of a script.
  profile.characters.reserve(static_cast<std::size_t>(
      std::count_if(bytes.beyond.begin(), bytes.beyond.end(), [](long n) { return n != 0; })));
  for (unsigned b = 0; b < 128; ++b) {
    if (bytes.beyond[b] == 0) continue;
    if (folding[b] == 0xFFFD) {
      profile.undecodable += bytes.beyond[b];
    } else {
      profile.characters.emplace_back(folding[b], bytes.beyond[b]);
    }
  }
  if (!withPairs) return profile;
  profile.pairs.reserve(bytes.pairs.size());
  for (const auto& [key, n] : bytes.pairs) {
    const char32_t a = folded(key >> 8), b = folded(key & 0xFF);
    if (a != 0xFFFD && b != 0xFFFD) profile.pairs.emplace_back(static_cast<std::uint64_t>(a) << 32 | b, n);
  }
  return profile;
}

// The statistics look at this much of the words at most: a bound on the
// time a long song takes. Less loses songs whose telling letters come late
// (2 KiB lost 2 of the 336 labelled songs; 4 KiB, read in a quarter of the
// time 16 did, kept every answer on 2,099 songs).
constexpr std::size_t kStatisticsSample = 4 * 1024;
// libuchardet names only the script, which its first bytes show as well as
// more of them (256 gave every labelled song's answer that 2 KiB gave, and
// every answer of the words' decision on 2,099 songs) at an eighth of its
// time.
constexpr std::size_t kDetectorSample = 256;

std::string_view Head(std::string_view sample, std::size_t size = kStatisticsSample) {
  if (sample.size() <= size) return sample;
  std::size_t end = size;
  // Cut at a blank or a line's end, not inside a character.
  while (end > size / 2 && sample[end] != ' ' && sample[end] != '\r' && sample[end] != '\n') --end;
  return sample.substr(0, end);
}

// A small prior by how common the encoding is among its script's, so that
// a near tie goes to the likelier.
constexpr long kRankCost = 4;

// What a reading's characters alone cost at the best of the languages: a
// first look, cheaper than the pairs, to leave out the readings that are
// far from words.
// `alone`: AloneCosts() of the profile.
long CharactersCost(const Profile& profile, const std::vector<long>& alone) {
  return *std::min_element(alone.begin(), alone.end()) + profile.undecodable * kUndecodable;
}

// Among few letters, case says what the letters cannot. A capital after a
// small letter comes in names made of words ("iPhone", "McCartney"),
// hardly ever beside a letter beyond ASCII; but a reading in the wrong
// encoding of a script mixes them in every word ("яАНИ" for "Сбой", KOI8-R
// for Windows-1251's bytes), and other scripts' letters read as Cyrillic or
// Greek ones come out as both ("ЎаЎ" for Thai "กเก"). A capital after a
// capital costs a little: KOI8-R's small letters are Windows-1253's
// capitals, and "мама" is likelier than "ΝΑΝΑ" (a song all in capitals is
// read as well past a word or two, where the letters decide).
constexpr long kCapitalAfterSmall = 40;
constexpr long kCapitalAfterCapital = 8;

bool IsCapital(char32_t c) { return c < 0x80 ? c >= 'A' && c <= 'Z' : Fold(c) != c; }

bool IsSmall(char32_t c) {
  if (c < 0x80) return c >= 'a' && c <= 'z';
  if ((c >= 0xDF && c <= 0xFF && c != 0xF7) || (c >= 0x3AC && c <= 0x3CE) || (c >= 0x430 && c <= 0x45F)) return true;
  if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177) || (c >= 0x490 && c <= 0x4BF) ||
      (c >= 0x1EA0 && c <= 0x1EF9)) {
    return c % 2 == 1;
  }
  return (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E) ? c % 2 == 0 : false;
}

// What a letter `b` after `a` costs for its case.
long CasePairCost(char32_t a, char32_t b) {
  if ((a < 0x80 && b < 0x80) || !IsCapital(b)) return 0;
  return (IsSmall(a) ? kCapitalAfterSmall : 0) + (IsCapital(a) ? kCapitalAfterCapital : 0);
}

template <typename Text>
long CaseCost(const Text& text) {
  long cost = 0;
  for (std::size_t i = 1; i < text.size(); ++i) cost += CasePairCost(text[i - 1], text[i]);
  return cost;
}

// The same for a reading whose every byte is one character, from the
// sample's neighbouring bytes with one beyond ASCII, counted as they stand:
// `characters` are those of the bytes 80 to FF.
long CaseCost(const std::vector<std::pair<std::uint64_t, long>>& rawPairs, const std::array<char32_t, 128>& characters) {
  const auto character = [&](std::uint64_t b) { return b < 0x80 ? static_cast<char32_t>(b) : characters[b - 0x80]; };
  long cost = 0;
  for (const auto& [key, n] : rawPairs) cost += n * CasePairCost(character(key >> 8), character(key & 0xFF));
  return cost;
}

// The sample's neighbouring bytes, one of them beyond ASCII, as they stand.
std::vector<std::pair<std::uint64_t, long>> RawPairsOf(std::string_view sample) {
  Counter<std::uint64_t> pairs;
  for (std::size_t i = 1; i < sample.size(); ++i) {
    const unsigned a = static_cast<unsigned char>(sample[i - 1]), b = static_cast<unsigned char>(sample[i]);
    if (a >= 0x80 || b >= 0x80) pairs.Add(a << 8 | b);
  }
  return pairs.Take();
}

// The readings weighed by their pairs: the likeliest few by their
// characters alone, near the likeliest as the languages are.
constexpr std::size_t kReadingsWeighed = 4;

std::size_t RankIn(std::span<const Encoding> list, Encoding e) {
  return static_cast<std::size_t>(std::find(list.begin(), list.end(), e) - list.begin());
}

// `few`: few letters beyond ASCII, where the candidates are every script's,
// every reading near the likeliest is weighed, cheaply, and their case too.
Encoding ByStatistics(std::span<const Encoding> candidates, std::string_view sample, bool few) {
  // What each candidate costs before the words are read: its place among
  // its script's encodings.
  const auto prior = [&](Encoding e) {
    return kRankCost * static_cast<long>(RankIn(few ? CandidatesOf(InfoOf(e).script) : candidates, e));
  };
  sample = Head(sample);
  const std::size_t weighedAtMost = few ? candidates.size() : kReadingsWeighed;
  const std::vector<long> ascii = AsciiCosts(sample);
  ByteProfile bytes = ByteProfileOf(sample);
  bool pairsCounted = false;
  // Small, for most are dropped: a folding and its bytes' characters (1 KiB)
  // are made again for the few weighed.
  struct Reading {
    long cost;
    std::size_t rank;
    Encoding encoding;
    std::vector<long> alone;  // AloneCosts() of its characters
    bool folded;
    std::u16string text;  // where no folding of bytes reads it
    bool cut = false;     // its cost only a bound, past the best's
  };
  std::vector<Reading> readings;
  readings.reserve(candidates.size());
  for (std::size_t rank = 0; rank < candidates.size(); ++rank) {
    // Its pairs are counted only if it comes near.
    const std::optional<ByteFolding> folding = FoldingOf(candidates[rank], bytes.beyond);
    Profile profile;
    std::u16string text;
    if (folding) {
      profile = ProfileOf(bytes, *folding, false);
    } else {
      text = BmpCodePointsOf(candidates[rank], sample);
      Counter<char32_t> beyond;
      for (const char32_t c : text) {
        if (c >= 0x80) beyond.Add(IsBad(c) ? 0xFFFD : Fold(c));
      }
      profile.characters = beyond.Take();
    }
    std::vector<long> alone = AloneCosts(profile, ascii);
    const long cost = CharactersCost(profile, alone) + prior(candidates[rank]);
    readings.push_back({cost, rank, candidates[rank], std::move(alone), folding.has_value(), std::move(text)});
  }
  const auto byCost = [](const Reading& a, const Reading& b) { return a.cost != b.cost ? a.cost < b.cost : a.rank < b.rank; };
  std::sort(readings.begin(), readings.end(), byCost);
  std::size_t weighed = 1;
  while (weighed < std::min(weighedAtMost, readings.size()) && Near(readings[weighed].cost, readings[0].cost)) {
    ++weighed;
  }
  readings.resize(weighed);
  // One reading far ahead on its characters alone: its pairs change nothing.
  if (readings.size() == 1) return readings.front().encoding;
  // The characters of the bytes 80 to FF of a folded reading.
  std::vector<std::optional<std::array<char32_t, 128>>> characters;
  for (const Reading& r : readings) characters.push_back(r.folded ? ByteCharacters(r.encoding) : std::nullopt);
  // Whether two readings of a byte each give the words the same characters
  // (Windows-874 and TIS-620 where no byte 80 to A0 comes).
  std::vector<std::size_t> present;  // the bytes beyond ASCII there are, less 80
  for (std::size_t b = 0; b < bytes.beyond.size(); ++b) {
    if (bytes.beyond[b] != 0) present.push_back(b);
  }
  const auto sameWords = [&](std::size_t a, std::size_t b) {
    return characters[a] && characters[b] && std::all_of(present.begin(), present.end(), [&](std::size_t i) {
             return (*characters[a])[i] == (*characters[b])[i];
           });
  };
  // All of them reading the words as the first does: their pairs cost the
  // same, their characters did, so the first, of the least prior, wins as
  // it would below (KOI8-R and KOI8-U on Russian words, the two Thai).
  bool allSame = true;
  for (std::size_t i = 1; i < readings.size() && allSame; ++i) allSame = sameWords(0, i);
  if (allSame) return readings.front().encoding;
  const std::vector<std::pair<std::uint64_t, long>> rawPairs = few ? RawPairsOf(sample) : decltype(rawPairs){};
  // The least cost so far: a reading's pairs are summed only while it can
  // still win or tie (a tie goes to the rank).
  long least = std::numeric_limits<long>::max();
  for (std::size_t i = 0; i < readings.size(); ++i) {
    Reading& r = readings[i];
    // One that reads the words as one weighed before costs what it did, but
    // for its prior; past the least still, where that one was and its prior
    // is no less.
    std::size_t same = 0;
    while (same < i && !sameWords(same, i)) ++same;
    if (same < i && (!readings[same].cut || prior(r.encoding) >= prior(readings[same].encoding))) {
      r.cost = readings[same].cost - prior(readings[same].encoding) + prior(r.encoding);
      r.cut = readings[same].cut;
      if (!r.cut) least = std::min(least, r.cost);
      continue;
    }
    if (r.folded && !pairsCounted) {
      bytes.pairs = BytePairsOf(sample);
      pairsCounted = true;
    }
    Profile profile = r.folded ? ProfileOf(bytes, *FoldingOf(*characters[i], bytes.beyond), true) : ProfileOf(r.text);
    long cases = 0;
    if (few) cases = characters[i] ? CaseCost(rawPairs, *characters[i]) : CaseCost(r.text);
    const long fixed = prior(r.encoding) + cases;
    const long atMost = least == std::numeric_limits<long>::max() ? least : least - fixed;
    // A folded reading's characters are those it was first costed on; the
    // others' were counted with the undecodable among them.
    const long pairs = r.folded ? ProfileCost(profile, ascii, r.alone, atMost) : ProfileCost(profile, ascii, atMost);
    r.cut = pairs > atMost;
    r.cost = pairs + fixed;
    if (!r.cut) least = std::min(least, r.cost);
  }
  return std::min_element(readings.begin(), readings.end(), byCost)->encoding;
}

// What the characters beyond ASCII of an East Asian reading cost, each, in
// the likeliest of its languages.
long EastAsianCost(const std::u32string& text) {
  Counter<char32_t> beyond;
  long count = 0;
  for (const char32_t c : text) {
    if (c >= 0x80) {
      beyond.Add(IsBad(c) ? 0xFFFD : c);
      ++count;
    }
  }
  if (count == 0) return 0;
  auto counted = beyond.Take();
  // In character order, for WalkTo: hundreds of characters against
  // thousands of entries.
  std::sort(counted.begin(), counted.end());
  long best = std::numeric_limits<long>::max();
  for (unsigned language = model::kLanguageCount; language < model::kLanguageCount + model::kEastAsianCount;
       ++language) {
    const std::span<const model::Entry> run = ModelIndex::Get().Run(language);
    auto at = run.begin();
    long cost = 0;
    for (const auto& [c, n] : counted) {
      const model::Entry* alone = WalkTo(run, at, c, 0);
      cost += n * (c == 0xFFFD ? kUndecodable : alone != nullptr ? alone->cost : kUnseenCharacter);
    }
    best = std::min(best, cost / count);
  }
  return best;
}

// The East Asian readings' costs are found on the head of the words: their
// characters differ in every one of a line's, where single-byte readings
// may differ in a letter a verse.
constexpr std::size_t kEastAsianSample = 1024;

long EastAsianCost(Encoding encoding, std::string_view sample) {
  return EastAsianCost(CodePointsOf(encoding, Head(sample, kEastAsianSample)));
}

// `bytes` cut after its first byte below 0x30 from `at` on: no character of
// an East Asian encoding holds one (GB18030's of four bytes hold digits),
// so each part decodes whole where the two together do.
std::pair<std::string_view, std::string_view> CutAfterBreak(std::string_view bytes, std::size_t at) {
  while (at < bytes.size() && static_cast<unsigned char>(bytes[at]) >= 0x30) ++at;
  const std::size_t cut = std::min(at + 1, bytes.size());
  return {bytes.substr(0, cut), bytes.substr(cut)};
}

// An East Asian reading of the words: how many undecodable sequences it
// holds and what its characters beyond ASCII cost, each.
struct EastAsianReading {
  Encoding encoding;
  std::size_t undecodable;
  long cost;
  // What of the words is still to be read for an undecodable byte: a
  // reading whole in the head, where no other is, is read on only where it
  // would win.
  std::string_view unread = {};
};

// East Asian encodings are told apart by which reads the bytes whole, then
// by which reads them as the characters of its language; on a tie, the one
// libuchardet named, then its script's.
// `wholeOnly`: only readings with no undecodable sequence; none found, the
// reading's cost is left at its greatest, and one alone whole in the head
// comes back with the rest unread and its cost unweighed (0): only the
// chains weigh it then.
EastAsianReading ByDecoding(std::string_view answer, Script named, std::string_view sample, bool wholeOnly = false) {
  std::vector<Encoding> order;
  if (answer == "BIG5" || answer == "EUC-TW") order.push_back(Encoding::kBig5);
  if (answer == "EUC-JP") order.push_back(Encoding::kEucJp);
  for (const Encoding e : CandidatesOf(named)) {
    if (std::find(order.begin(), order.end(), e) == order.end()) order.push_back(e);
  }
  for (const Encoding e : kEastAsian) {
    if (std::find(order.begin(), order.end(), e) == order.end()) order.push_back(e);
  }
  const std::string_view head = Head(sample, kEastAsianSample), rest = sample.substr(head.size());
  // The best has the fewest undecodable bytes (none, `wholeOnly`), then the
  // cheapest characters, then the earliest place in `order`. The heads are
  // read first, fewest undecodable bytes first: a head's are as few as the
  // whole reading's can be, so the rest is counted only for a reading that
  // can still win.
  const std::size_t most = wholeOnly ? 0 : std::numeric_limits<std::size_t>::max();
  // `wholeOnly`, the heads are only counted, and read again for their
  // characters where the loop below reaches them: one at most, mostly none.
  // Otherwise each is read until it has more undecodable bytes than the
  // fewest before it (its count then a bound, `cut`), and read again whole
  // where the loop reaches it: the wrong ones mostly stop at once.
  struct Read {
    std::size_t place, bad;
    std::u32string text;
    bool cut = false;
  };
  std::vector<Read> heads;
  std::size_t fewest = most;
  for (std::size_t place = 0; place < order.size(); ++place) {
    Read r{place, 0, {}};
    if (wholeOnly) {
      r.bad = CountUndecodable(order[place], head, most);
    } else {
      r.text = CodePointsOf(order[place], head, fewest, r.bad);
      r.cut = r.bad > fewest;
      fewest = std::min(fewest, r.bad);
    }
    heads.push_back(std::move(r));
  }
  std::stable_sort(heads.begin(), heads.end(), [](const Read& a, const Read& b) { return a.bad < b.bad; });
  const bool alone = wholeOnly && std::count_if(heads.begin(), heads.end(), [](const Read& r) { return r.bad == 0; }) == 1;
  EastAsianReading best{order.front(), most, std::numeric_limits<long>::max()};
  std::size_t bestPlace = 0;
  for (Read& r : heads) {
    if (r.bad > best.undecodable) break;
    if (alone) return {order[r.place], 0, 0, rest};
    if (r.cut) {
      r.text = CodePointsOf(order[r.place], head, most, r.bad);
      if (r.bad > best.undecodable) continue;
    }
    const long cost = wholeOnly ? EastAsianCost(CodePointsOf(order[r.place], head)) : EastAsianCost(r.text);
    if (r.bad == best.undecodable && (cost > best.cost || (cost == best.cost && r.place > bestPlace))) continue;
    const std::size_t bad = r.bad + CountUndecodable(order[r.place], rest, best.undecodable - r.bad);
    if (bad > best.undecodable) continue;
    if (bad < best.undecodable || cost < best.cost || (cost == best.cost && r.place < bestPlace)) {
      best = {order[r.place], bad, cost};
      bestPlace = r.place;
    }
  }
  return best;
}

// An East Asian reading is weighed against the single-byte one as chains:
// each character's cost given the one before it (a pair's cost less its
// first character's), so that both are -4 log2 of the same thing, the
// bytes' likelihood, summed over the words, not taken per character. The
// statistics of Chinese, Japanese and Korean hold no pairs: each of their
// characters costs what it costs alone, and an ASCII letter after one as
// after a blank. What both readings share (the ASCII letters between) then
// costs both the same. The first 512 bytes say it, as they do the script
// (every labelled song's answer is the same as on 2 KiB): a song that holds
// whole as East Asian words that long is past doubt, and KOI8-R's words read
// whole as Shift_JIS's half-width kana.
constexpr std::size_t kChainSample = 512;

long AsciiPairCost(unsigned language, char32_t a, char32_t b) {
  const auto index = [](char32_t c) { return c == ' ' ? 0u : static_cast<unsigned>(c - 'a' + 1); };
  return model::kAsciiPairCosts[(index(a) * 27 + index(b)) * model::kLanguageCount + language];
}

// Whether NextCost() looks the pair up among the language's entries.
bool IsLookedUp(char32_t a, char32_t b) { return (a >= 0x80 || b >= 0x80) && a != 0xFFFD && b != 0xFFFD; }

// The cost of `b` after `a` in a language of letters; `pair` is its entry
// there, where IsLookedUp().
long NextCost(unsigned language, char32_t a, char32_t b, const model::Entry* pair = nullptr) {
  if (b == 0xFFFD) return kUndecodable;
  if (a == 0xFFFD) return CharacterCost(language, b);
  const long cost = a < 0x80 && b < 0x80 ? AsciiPairCost(language, a, b) : PairCost(language, a, b, pair);
  return cost - CharacterCost(language, a);
}

std::vector<std::pair<std::uint64_t, long>> PairsOf(const std::u32string& folded) {
  Counter<std::uint64_t> pairs;
  for (std::size_t i = 1; i < folded.size(); ++i) pairs.Add(static_cast<std::uint64_t>(folded[i - 1]) << 32 | folded[i]);
  return pairs.Take();
}

struct Chain {
  long cost;
  unsigned language;
};

// The single-byte reading's chain at the best of the languages likeliest
// for it by its characters alone.
Chain SingleByteChain(Encoding encoding, std::string_view sample, bool few) {
  sample = Head(sample, kChainSample);
  const std::u32string text = CodePointsOf(encoding, sample);
  const std::u32string folded = Folded(text);
  const std::vector<long> costs = WithCharacters(CharactersOf(folded), AsciiCosts(sample));
  std::vector<std::pair<long, unsigned>> alone;
  for (unsigned language = 0; language < model::kLanguageCount; ++language) alone.emplace_back(costs[language], language);
  const std::size_t weighed = std::min(kLanguagesWeighed, alone.size());
  std::partial_sort(alone.begin(), alone.begin() + static_cast<std::ptrdiff_t>(weighed), alone.end());
  // In order, for WalkTo.
  auto pairs = PairsOf(folded);
  std::sort(pairs.begin(), pairs.end());
  Chain best{std::numeric_limits<long>::max(), 0};
  const long cases = few ? CaseCost(text) : 0;
  for (std::size_t k = 0; k < weighed; ++k) {
    const unsigned language = alone[k].second;
    const std::span<const model::Entry> run = ModelIndex::Get().Run(language);
    auto at = run.begin();
    long cost = cases;
    for (const auto& [key, n] : pairs) {
      const auto a = static_cast<char32_t>(key >> 32), b = static_cast<char32_t>(key & 0xFFFFFFFF);
      cost += n * NextCost(language, a, b, IsLookedUp(a, b) ? WalkTo(run, at, a, b) : nullptr);
    }
    if (cost < best.cost) best = {cost, language};
  }
  return best;
}

// The East Asian reading's, its ASCII letters in `language`; the sum stops
// once it reaches `bound`, the cost it has to come under.
long EastAsianChain(Encoding encoding, std::string_view sample, unsigned language, long bound) {
  const auto pairs = PairsOf(Folded(CodePointsOf(encoding, Head(sample, kChainSample))));
  // The characters the pairs end in, each looked up once a language, in
  // order, searched along its run: a few dozen, against hundreds of pairs.
  const auto second = [](std::uint64_t key) { return static_cast<char32_t>(key & 0xFFFFFFFF); };
  std::vector<char32_t> characters;
  for (const auto& pair : pairs) {
    if (second(pair.first) >= 0x80 && second(pair.first) != 0xFFFD) characters.push_back(second(pair.first));
  }
  std::sort(characters.begin(), characters.end());
  characters.erase(std::unique(characters.begin(), characters.end()), characters.end());
  std::vector<std::size_t> characterOf(pairs.size(), 0);
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    characterOf[i] = static_cast<std::size_t>(
        std::lower_bound(characters.begin(), characters.end(), second(pairs[i].first)) - characters.begin());
  }
  std::vector<long> characterCosts(characters.size());
  long best = std::numeric_limits<long>::max();
  for (unsigned eastAsian = model::kLanguageCount; eastAsian < model::kLanguageCount + model::kEastAsianCount;
       ++eastAsian) {
    const std::span<const model::Entry> run = ModelIndex::Get().Run(eastAsian);
    auto at = run.begin();
    for (std::size_t k = 0; k < characters.size(); ++k) {
      const model::Entry* alone = SearchTo(run, at, characters[k], 0);
      characterCosts[k] = alone != nullptr ? alone->cost : kUnseenCharacter;
    }
    long cost = 0;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
      const auto [key, n] = pairs[i];
      const auto a = static_cast<char32_t>(key >> 32), b = second(key);
      if (b >= 0x80) {
        cost += n * (b == 0xFFFD ? kUndecodable : characterCosts[characterOf[i]]);
      } else {
        cost += n * NextCost(language, a >= 0x80 ? U' ' : a, b);
      }
      if (cost >= bound) break;
    }
    best = std::min(best, cost);
  }
  return best;
}

// The name to say for words GB18030 and CP949 read: the narrower standard
// their bytes keep to.
Encoding Narrowest(Encoding encoding, std::string_view sample) {
  if (encoding == Encoding::kGbk) {
    for (std::size_t i = 0; i + 1 < sample.size(); ++i) {
      const auto b = static_cast<unsigned char>(sample[i]);
      if (b < 0x81) continue;
      const auto next = static_cast<unsigned char>(sample[i + 1]);
      if (next >= 0x30 && next <= 0x39) return Encoding::kGb18030;
      ++i;
    }
  }
  if (encoding == Encoding::kEucKr) {
    for (std::size_t i = 0; i + 1 < sample.size(); ++i) {
      const auto b = static_cast<unsigned char>(sample[i]);
      if (b < 0x80) continue;
      const auto next = static_cast<unsigned char>(sample[i + 1]);
      if (b < 0xA1 || next < 0xA1) return Encoding::kCp949;
      ++i;
    }
  }
  return encoding;
}

// Whether an East Asian reading may be words at all: Latin words whose one
// letter beyond ASCII comes before an ASCII letter ("epäonnistui",
// "Bárbara") read whole as Shift_JIS or GBK, as a character or two each
// with an ASCII letter beside it, where East Asian words hold many, or
// stand between blanks and line ends in a short song.
constexpr std::size_t kEastAsianDistinct = 4;

bool MayBeEastAsianWords(const std::u32string& text) {
  Counter<char32_t> beyond;
  bool touches = false;
  const auto letter = [](char32_t c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; };
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] < 0x80) continue;
    beyond.Add(text[i]);
    touches = touches || (i > 0 && letter(text[i - 1])) || (i + 1 < text.size() && letter(text[i + 1]));
  }
  return !touches || beyond.Distinct() >= kEastAsianDistinct;
}

// Few letters beyond ASCII (a song of a word or two) mislead libuchardet
// into another script as often as not (Thai as Latin, Ukrainian as Greek,
// Russian as Korean): there every single-byte encoding is read, whatever
// script it named; weighing its script in did worse on the labelled songs
// of one word or two than leaving it out. Past that many, its script
// decides, and only its encodings are read.
constexpr std::size_t kFewLetters = 64;

bool FewLetters(std::string_view sample) {
  const std::string_view head = Head(sample);
  return static_cast<std::size_t>(std::count_if(head.begin(), head.end(), [](char c) {
           return static_cast<unsigned char>(c) >= 0x80;
         })) < kFewLetters;
}

Encoding BySingleByte(Script script, std::string_view sample, bool few) {
  return ByStatistics(few ? std::span<const Encoding>(kSingleByte) : CandidatesOf(script), sample, few);
}

class Uchardet {
 public:
  Uchardet() : detector_(uchardet_new()) {}
  ~Uchardet() { uchardet_delete(detector_); }
  Uchardet(const Uchardet&) = delete;
  Uchardet& operator=(const Uchardet&) = delete;
  std::string_view Answer(std::string_view sample) {
    if (detector_ == nullptr || uchardet_handle_data(detector_, sample.data(), sample.size()) != 0) return {};
    uchardet_data_end(detector_);
    const char* found = uchardet_get_charset(detector_);
    return found != nullptr ? std::string_view(found) : std::string_view();
  }

 private:
  uchardet_t detector_;
};

}  // namespace

std::string_view UchardetAnswer(std::string_view sample) {
  // The name is the detector's own static text, kept past its deletion.
  Uchardet detector;
  const std::string_view answer = detector.Answer(sample);
  for (const struct Answer& known : kAnswers) {
    if (known.name == answer) return known.name;
  }
  for (const std::string_view other : {"ASCII", "UTF-8", "UTF-16", "UTF-32"}) {
    if (other == answer) return other;
  }
  return answer.empty() ? std::string_view() : std::string_view("unknown");
}

long LetterCost(Encoding encoding, std::string_view sample) {
  sample = Head(sample);
  const std::u32string text = CodePointsOf(encoding, sample);
  const auto beyond = std::count_if(text.begin(), text.end(), [](char32_t c) { return c >= 0x80; });
  if (beyond == 0) return 0;
  return TextCost(text, std::vector<long>(model::kLanguageCount, 0)) / beyond;
}

long EastAsianCharacterCost(Encoding encoding, std::string_view sample) { return EastAsianCost(encoding, sample); }

long StatisticsCost(Encoding encoding, std::string_view sample) {
  sample = Head(sample);
  return TextCost(CodePointsOf(encoding, sample), AsciiCosts(sample));
}

std::optional<Encoding> ByteOrderMark(std::string_view sample) {
  // The tags come first: the mark may begin the first event's line, and the
  // first line that begins with one says. A mark's first byte is rare in
  // words: it is looked for, not every line's start.
  const auto firstLineWith = [&](char a, char b) {
    for (std::size_t at = sample.find(a); at != std::string_view::npos; at = sample.find(a, at + 1)) {
      if ((at == 0 || sample[at - 1] == '\n') && at + 1 < sample.size() && sample[at + 1] == b) return at;
    }
    return std::string_view::npos;
  };
  const std::size_t little = firstLineWith('\xFF', '\xFE'), big = firstLineWith('\xFE', '\xFF');
  if (little == big) return std::nullopt;  // neither
  return little < big ? Encoding::kUtf16Le : Encoding::kUtf16Be;
}

Detection Detect(std::string_view sample) {
  if (const std::optional<Encoding> marked = ByteOrderMark(sample)) return {*marked, false};
  if (IsValidUtf8(sample)) return {Encoding::kUtf8, false};
  const std::string_view answer = UchardetAnswer(Head(sample, kDetectorSample));
  Script script = Script::kUnicode;  // none named: every single-byte encoding is a candidate
  for (const Answer& known : kAnswers) {
    if (known.name == answer) script = known.script;
  }
  const bool few = FewLetters(sample);
  if (IsEastAsian(script) && !few) return {Narrowest(ByDecoding(answer, script, sample).encoding, sample), true};
  // The statistics read the words as they are sung: a syllable's event ends
  // no word, the blank that does is in the event.
  std::string sung(sample);
  std::erase(sung, '\n');
  const Encoding single = BySingleByte(script, sung, few);
  // Short East Asian words can mislead the detector into a single-byte
  // answer, and short single-byte words into an East Asian one: the East
  // Asian reading wins where its words are likelier, on the same scale.
  // Read whole: each reading's look stops at its first undecodable byte.
  const EastAsianReading eastAsian =
      IsEastAsian(script) ? ByDecoding(answer, script, sample) : ByDecoding(answer, Script::kJapanese, sample, true);
  const bool holdsWhole = !IsEastAsian(script) && eastAsian.cost != std::numeric_limits<long>::max();
  // Where one reading alone holds the head of the words whole, the next
  // 256 bytes of them first: read to its first undecodable byte, which most
  // such Latin words hold early, they spare the chains. KOI8-R's words read
  // whole as Shift_JIS, and the chains tell them; the rest is read last.
  constexpr std::size_t kNextLook = 256;
  const auto [next, last] = CutAfterBreak(eastAsian.unread, kNextLook);
  if ((holdsWhole || IsEastAsian(script)) && DecodesWhole(eastAsian.encoding, next)) {
    const Chain chain = SingleByteChain(single, sung, few);
    // The chains first: they read 512 bytes, the look at the words' letters
    // all of them.
    if (EastAsianChain(eastAsian.encoding, sung, chain.language, chain.cost) < chain.cost &&
        (IsEastAsian(script) || MayBeEastAsianWords(CodePointsOf(eastAsian.encoding, Head(sample)))) &&
        DecodesWhole(eastAsian.encoding, last)) {
      return {Narrowest(eastAsian.encoding, sample), true};
    }
  }
  return {single, true};
}

}  // namespace verslab::encodings
