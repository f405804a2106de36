/*
 * Picks a title and an artist out of a file's own texts and its file name, leaving empty what does
 * not read as a name. ChooseTags tests both texts with ReadsAsName, turns to the file name unless
 * both pass, and strips decoration from whatever it returns. ReadsAsName works on a lower-case
 * copy, so its word and substring lists must be lower case too.
 */
#include "timed/tags.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace verslab::timed {

namespace {

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Matches only between non-alphanumeric neighbours: "seq" is found in "seq. by" but not in
// "sequel". A failed hit moves the search on by one character, so a later whole word still counts.
bool HasWord(const std::string& lower, std::string_view word) {
  for (std::size_t at = lower.find(word); at != std::string::npos; at = lower.find(word, at + 1)) {
    const bool before = at == 0 || !std::isalnum(static_cast<unsigned char>(lower[at - 1]));
    const std::size_t after = at + word.size();
    if (before && (after == lower.size() || !std::isalnum(static_cast<unsigned char>(lower[after])))) return true;
  }
  return false;
}

}  // namespace

// Strips spaces only, not tabs. The result points into the caller's text and must not outlive it.
std::string_view Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Blanks and the decoration some files put around a title: ">>> Gold <<<".
std::string_view Undecorated(std::string_view text) {
  constexpr std::string_view kDecoration = " *<>=~#_-.:|";
  const auto first = text.find_first_not_of(kDecoration);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kDecoration) - first + 1);
}

bool ReadsAsName(std::string_view text) {
  text = Undecorated(text);
  // The limit is 80 bytes, not characters, counted after the decoration is gone.
  if (text.empty() || text.size() > 80) return false;
  // Letters of any script: ASCII ones and every character beyond ASCII.
  const auto letters = std::count_if(text.begin(), text.end(), [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return std::isalpha(b) || b >= 0x80;
  });
  // Spaces and digits count against the text: "1999 Gold" has 4 letters in 9 bytes, and 8 < 9
  // rejects it.
  if (letters * 2 < static_cast<std::ptrdiff_t>(text.size())) return false;  // a decoration, a date
  const std::string lower = Lower(text);
  // A path or a file's name.
  if (lower.find('\\') != std::string::npos || lower.find(":/") != std::string::npos ||
      lower.ends_with(".mid") || lower.ends_with(".kar") || lower.find("www.") != std::string::npos ||
      lower.find("http") != std::string::npos || lower.find('@') != std::string::npos) {
    return false;
  }
  // Words of a maker's credit.
  static constexpr std::array<std::string_view, 15> kCredits = {
      "kar",  "karaoke",   "karaoked",  "lyrics",   "lyric",   "sequenced", "seq", "midi",
      "album", "copyright", "converted", "arranged", "brought", "created",   "(c)"};
  for (const std::string_view word : kCredits) {
    // "(c)" is sought as a plain substring, since HasWord would miss it in "(c)1998", where a
    // digit follows.
    if (word == "(c)" ? lower.find(word) != std::string::npos : HasWord(lower, word)) return false;
  }
  if (lower.find("\xC2\xA9") != std::string::npos || lower.find("words & music") != std::string::npos) return false;
  return true;
}

Tags ChooseTags(std::string title, std::string artist, std::string_view fileStem) {
  // "by Someone" names the artist.
  if (Lower(Trimmed(artist)).starts_with("by ")) artist = std::string(Trimmed(artist).substr(3));
  const bool titleReads = ReadsAsName(title), artistReads = ReadsAsName(artist);
  if (titleReads && artistReads) return {std::string(Undecorated(title)), std::string(Undecorated(artist))};
  // "Artist - Title", the way collections name their files.
  const auto dash = fileStem.find(" - ");
  // The first separator splits, so "A - B - C" gives artist "A" and title "B - C".
  if (dash != std::string_view::npos) {
    const std::string_view a = Undecorated(fileStem.substr(0, dash)), t = Undecorated(fileStem.substr(dash + 3));
    // Both halves must pass, and then they replace even a title or artist that read well, so the
    // pair comes from one source.
    if (ReadsAsName(a) && ReadsAsName(t)) return {std::string(t), std::string(a)};
  }
  return {titleReads ? std::string(Undecorated(title)) : std::string(),
          artistReads ? std::string(Undecorated(artist)) : std::string()};
}

}  // namespace verslab::timed
