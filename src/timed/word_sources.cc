#include "timed/word_sources.h"

#include <algorithm>

namespace verslab::timed {

namespace {

void AppendQuantity(std::uint64_t value, std::string& out) {
  while (value >= 0x80) {
    out.push_back(static_cast<char>(0x80 | (value & 0x7F)));
    value >>= 7;
  }
  out.push_back(static_cast<char>(value));
}

// Letters of any script: ASCII ones, and every byte of a character beyond
// ASCII in any of the encodings words come in.
bool Letter(std::uint8_t b) { return (b | 0x20) >= 'a' && (b | 0x20) <= 'z' ? true : b >= 0x80; }

std::size_t Ends(const LyricFacts& f) { return f.lineEnds ? f.crLfEnds : f.markEnds; }
std::size_t InWords(const LyricFacts& f) { return f.lineEnds ? f.crLfInWords : f.markInWords; }
// More than one line end in ten inside a word: lines cut where a singer
// would not.
bool CutsWords(const LyricFacts& f) { return InWords(f) * 10 > Ends(f); }

}  // namespace

void EventTrack::Add(std::uint64_t tick, std::string_view bytes) {
  AppendQuantity(tick - lastTick_, coded_);
  AppendQuantity(bytes.size(), coded_);
  coded_ += bytes;
  textBytes_ += bytes.size();
  lastTick_ = tick;
  ++events_;
}

std::uint64_t EventTrack::Cursor::Quantity() {
  std::uint64_t value = 0;
  for (int shift = 0;; shift += 7) {
    const auto b = static_cast<std::uint8_t>(coded_[at_++]);
    value |= std::uint64_t{b & 0x7Fu} << shift;
    if ((b & 0x80) == 0) return value;
  }
}

bool EventTrack::Cursor::Next(std::uint64_t& tick, std::string_view& bytes) {
  if (at_ == coded_.size()) return false;
  tick_ += Quantity();
  const std::uint64_t size = Quantity();
  bytes = coded_.substr(at_, size);
  at_ += size;
  tick = tick_;
  return true;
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
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<std::uint8_t>(bytes[i]);
    if (b == '\\') {
      // A lead byte of Shift-JIS, Big5 or GBK is never ASCII.
      if (!textFacts_.backslash) textFacts_.sureBackslash = i == 0 || static_cast<std::uint8_t>(bytes[i - 1]) < 0x80;
      textFacts_.backslash = true;
    } else if (b == '/') {
      ++textFacts_.slashes;
    } else if (textFacts_.backslash) {
      ++textFacts_.wordBytes;
    }
  }
  // Before its first backslash a track holds words only for the last source.
  if (!fallbacksWanted_ && !textFacts_.backslash) return;
  if (textsNow_ == nullptr) textsNow_ = std::make_shared<EventTrack>(track_);
  textsNow_->Add(tick, bytes);
}

void WordSources::Lyric(std::uint64_t tick, std::string_view bytes) {
  sawEvents_ = true;
  if (!fallbacksWanted_) return;
  LyricFacts& f = lyricFacts_;
  // Inside a word: a letter on both sides within one event ("beau\rtiful");
  // between events a line end is where one syllable gives way to the next.
  lastByte_ = 0;
  crLfPending_ = markPending_ = false;
  for (const char ch : bytes) {
    const auto b = static_cast<std::uint8_t>(ch);
    if (b == '\r' || b == '\n') {
      f.lineEnds = true;
      if (!(b == '\n' && afterCr_)) {
        ++f.crLfEnds;
        crLfPending_ = crLfPending_ || Letter(lastByte_);
      }
      afterCr_ = b == '\r';
      continue;
    }
    afterCr_ = false;
    if (b == '/' || b == '\\') {
      ++f.markEnds;
      markPending_ = markPending_ || Letter(lastByte_);
      continue;
    }
    if (Letter(b)) {
      f.crLfInWords += crLfPending_ ? 1 : 0;
      f.markInWords += markPending_ ? 1 : 0;
    }
    crLfPending_ = markPending_ = false;
    lastByte_ = b;
  }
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

std::size_t WordSources::EventsKept() const {
  std::size_t n = 0;
  for (const auto* t : {textsNow_.get(), lyricsNow_.get(), verslabBest_.get(), slashBest_.get(), lyricBest_.get()}) {
    if (t != nullptr) n += t->events();
  }
  return n;
}

std::size_t WordSources::BytesKept() const {
  std::size_t n = 0;
  for (const auto* t : {textsNow_.get(), lyricsNow_.get(), verslabBest_.get(), slashBest_.get(), lyricBest_.get()}) {
    if (t != nullptr) n += t->StoreSize();
  }
  return n;
}

}  // namespace verslab::timed
