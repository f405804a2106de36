#include "timed/word_sources.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

namespace verslab::timed {

namespace {

// Letters of any script: ASCII ones, and every byte of a character beyond
// ASCII in any of the encodings words come in.
constexpr bool Letter(std::uint8_t b) { return (b | 0x20) >= 'a' && (b | 0x20) <= 'z' ? true : b >= 0x80; }

// What a lyric event's byte is to the count of line ends, by table: the
// bytes of a song are counted one by one.
enum ByteKind : std::uint8_t { kOther, kLetter, kCr, kLf, kMark };
constexpr std::array<ByteKind, 256> kByteKinds = [] {
  std::array<ByteKind, 256> kinds{};
  for (int b = 0; b < 256; ++b) kinds[b] = Letter(static_cast<std::uint8_t>(b)) ? kLetter : kOther;
  kinds['\r'] = kCr;
  kinds['\n'] = kLf;
  kinds['/'] = kinds['\\'] = kMark;
  return kinds;
}();

std::size_t Ends(const LyricFacts& f) { return f.lineEnds ? f.crLfEnds : f.markEnds; }
std::size_t InWords(const LyricFacts& f) { return f.lineEnds ? f.crLfInWords : f.markInWords; }
// More than one line end in ten inside a word: lines cut where a singer
// would not.
bool CutsWords(const LyricFacts& f) { return InWords(f) * 10 > Ends(f); }

}  // namespace

void EventTrack::Grow(std::size_t least) {
  const std::size_t capacity = std::max({least, 2 * capacity_, std::size_t{256}});
  std::unique_ptr<char[]> grown(new char[capacity]);  // not cleared: every byte is written before it is read
  if (size_ > 0) std::memcpy(grown.get(), coded_.get(), size_);
  coded_ = std::move(grown);
  capacity_ = capacity;
}

std::uint64_t EventTrack::Cursor::LongQuantity(std::uint8_t first) {
  std::uint64_t value = first & 0x7Fu;
  for (int shift = 7;; shift += 7) {
    const auto b = static_cast<std::uint8_t>(*at_++);
    value |= std::uint64_t{b & 0x7Fu} << shift;
    if ((b & 0x80) == 0) return value;
  }
}

void WordSources::TrackStart(std::uint16_t track) {
  track_ = track;
  textsNow_.reset();
  lyricsNow_.reset();
  textFacts_ = {};
  lyricFacts_ = {};
  afterCr_ = false;
}

void WordSources::Text(std::uint64_t tick, std::string_view bytes) {
  sawEvents_ = true;
  TextFacts f = textFacts_;  // a local, as in Lyric
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<std::uint8_t>(bytes[i]);
    if (b == '\\') {
      // A lead byte of Shift-JIS, Big5 or GBK is never ASCII.
      if (!f.backslash) f.sureBackslash = i == 0 || static_cast<std::uint8_t>(bytes[i - 1]) < 0x80;
      f.backslash = true;
    } else if (b == '/') {
      ++f.slashes;
    } else if (f.backslash) {
      ++f.wordBytes;
    }
  }
  textFacts_ = f;
  // Before its first backslash a track holds words only for the last source.
  if (!fallbacksWanted_ && !f.backslash) return;
  if (textsNow_ == nullptr) textsNow_ = std::make_shared<EventTrack>(track_);
  textsNow_->Add(tick, bytes);
}

void WordSources::Lyric(std::uint64_t tick, std::string_view bytes) {
  sawEvents_ = true;
  if (!fallbacksWanted_) return;
  // Counted in locals: as members, each byte would store them again, since
  // the bytes read may alias them.
  LyricFacts f = lyricFacts_;
  bool afterCr = afterCr_;
  // Inside a word: a letter on both sides within one event ("beau\rtiful");
  // between events a line end is where one syllable gives way to the next.
  // Pending: a line end after a letter, not yet followed by a character.
  bool lastLetter = false, crLfPending = false, markPending = false;
  const char* p = bytes.data();
  const char* const end = p + bytes.size();
  while (p != end) {
    const ByteKind kind = kByteKinds[static_cast<std::uint8_t>(*p++)];
    if (kind == kLetter) {
      f.crLfInWords += crLfPending ? 1 : 0;
      f.markInWords += markPending ? 1 : 0;
      crLfPending = markPending = afterCr = false;
      lastLetter = true;
      // The rest of the word changes nothing: most bytes.
      while (p != end && kByteKinds[static_cast<std::uint8_t>(*p)] == kLetter) ++p;
      continue;
    }
    if (kind == kCr || kind == kLf) {
      f.lineEnds = true;
      if (!(kind == kLf && afterCr)) {
        ++f.crLfEnds;
        crLfPending = crLfPending || lastLetter;
      }
      afterCr = kind == kCr;
      continue;
    }
    afterCr = false;
    if (kind == kMark) {
      ++f.markEnds;
      markPending = markPending || lastLetter;
      continue;
    }
    lastLetter = crLfPending = markPending = false;
  }
  lyricFacts_ = f;
  afterCr_ = afterCr;
  if (lyricsNow_ == nullptr) lyricsNow_ = std::make_shared<EventTrack>(track_);
  lyricsNow_->Add(tick, bytes);
}

bool WordSources::TrackEnd() {
  bool kept = false;
  if (textsNow_ != nullptr) {
    if (textFacts_.backslash && textFacts_.wordBytes > verslabFacts_.wordBytes) {
      // Where verslab's rule takes words from two tracks, the one with more.
      verslabBest_ = textsNow_;
      verslabFacts_ = textFacts_;
      kept = true;
    }
    if (fallbacksWanted_ && textFacts_.slashes > slashFacts_.slashes) {
      slashBest_ = textsNow_;
      slashFacts_ = textFacts_;
      kept = true;
    }
  }
  if (lyricsNow_ != nullptr && fallbacksWanted_) {
    const bool better = [&] {
      if (lyricBest_ == nullptr) return true;
      const std::size_t now = lyricsNow_->events(), best = lyricBest_->events();
      // Fewer lines cut inside words wins over more events, where the two
      // hold words of a like length.
      if (CutsWords(lyricFacts_) != CutsWords(lyricBestFacts_) && 4 * std::min(now, best) >= std::max(now, best)) {
        return !CutsWords(lyricFacts_);
      }
      return now > best;
    }();
    if (better) {
      lyricBest_ = lyricsNow_;
      lyricBestFacts_ = lyricFacts_;
      kept = true;
    }
  }
  if (verslabBest_ != nullptr && verslabFacts_.sureBackslash && fallbacksWanted_) {
    // The first source has words: the others will not be asked.
    fallbacksWanted_ = false;
    kept = verslabBest_->track() == track_;
    slashBest_.reset();
    lyricBest_.reset();
  }
  textsNow_.reset();
  lyricsNow_.reset();
  keptEvents_ = keptBytes_ = 0;
  for (const auto* t : {verslabBest_.get(), slashBest_.get(), lyricBest_.get()}) {
    if (t != nullptr) keptEvents_ += t->events(), keptBytes_ += t->StoreSize();
  }
  return kept;
}

std::vector<WordSources::Candidate> WordSources::Candidates() const {
  std::vector<Candidate> out;
  if (verslabBest_ != nullptr) out.push_back({WordSource::kTextEvents, verslabBest_.get(), true});
  if (lyricBest_ != nullptr) {
    out.push_back({WordSource::kLyricEvents, lyricBest_.get(), !lyricBestFacts_.lineEnds && lyricBestFacts_.markEnds > 0});
  }
  if (slashBest_ != nullptr) out.push_back({WordSource::kSlashTexts, slashBest_.get(), true});
  return out;
}

}  // namespace verslab::timed
