// Tags: the title and the artist a player shows. The first two `@T`
// events give them only where they read as a title and an artist, not as a
// maker's credit, a date, a decoration or a path; otherwise a file named
// "Artist - Title" gives both.
#pragma once

#include <string>
#include <string_view>

namespace verslab::timed {

// A tag's clean UTF-8 text, trimmed, reads as a song's title or an
// artist's name.
bool ReadsAsName(std::string_view text);

struct Tags {
  std::string title, artist;
};

// From the decoded `@T` texts, else from the file's stem.
Tags ChooseTags(std::string title, std::string artist, std::string_view fileStem);

// Blanks at both ends removed.
std::string_view Trimmed(std::string_view text);

}  // namespace verslab::timed
