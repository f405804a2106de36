#include "timed/timed_lyric.h"

#include <algorithm>
#include <limits>
#include <new>
#include <utility>

#include "timed/line_builder.h"
#include "timed/smf_decoder.h"
#include "timed/tempo_map.h"

namespace verslab::timed {

namespace {

constexpr char kSlash = '/';
constexpr char kBackslash = '\\';

// One text or lyric event of a track, its bytes in the track's.
struct Piece {
  std::uint64_t tick = 0;
  std::size_t end = 0;
};

// A candidate track's events: its bytes back to back, as the lines hold
// theirs.
struct TrackPieces {
  std::uint16_t track = 0;
  std::string bytes;
  std::vector<Piece> pieces;
  std::size_t slashes = 0;

  void Add(std::uint64_t tick, std::string_view text) {
    bytes += text;
    pieces.push_back({tick, bytes.size()});
  }
};

struct TempoEvent {
  std::uint16_t track = 0;
  std::uint64_t tick = 0;
  std::uint32_t microsecondsPerQuarter = 0;
};

bool AnyHolds(const TrackPieces& track, const char* bytes) {
  return track.bytes.find_first_of(bytes) != std::string::npos;
}

// Marks end lyric lines where the file does not end them by CR or LF: there
// a slash is as likely a word's own (AC/DC).
bool LyricMarksEndLines(const TrackPieces& track) {
  return !AnyHolds(track, "\r\n") && AnyHolds(track, "/\\");
}

// Lines of one track's events, ended at CR, LF or CR LF (across events too),
// and at `/` and `\` when `marks`.
TickedLines LinesOf(const TrackPieces& track, bool marks) {
  LineBuilder lines(true);
  bool afterCr = false;
  std::uint64_t event = 0;
  std::size_t begin = 0;
  for (const Piece& piece : track.pieces) {
    ++event;
    for (const char ch : std::string_view(track.bytes).substr(begin, piece.end - begin)) {
      const bool crLf = afterCr && ch == '\n';
      afterCr = ch == '\r';
      if (crLf) continue;
      if (ch == '\r' || ch == '\n') {
        lines.EndLine(track.track, piece.tick, false);
      } else if (marks && (ch == kSlash || ch == kBackslash)) {
        lines.EndLine(track.track, piece.tick, ch == kBackslash);
      } else {
        lines.Put(track.track, piece.tick, event, ch);
      }
    }
    begin = piece.end;
  }
  return lines.Take();
}

}  // namespace

struct TimedLyricReader::State final : SmfEvents {
  void OnHeader(const SmfHeader& h) override { header = h; }

  void OnTrackStart(std::uint16_t t) override {
    track = t;
    lyricsNow = {t, {}, {}, 0};
    textsNow = {t, {}, {}, 0};
  }

  void OnMeta(std::uint8_t type, std::uint64_t tick, std::span<const std::uint8_t> data) override {
    if (type == SmfDecoder::kSetTempo) {
      tempos.push_back({track, tick, (std::uint32_t{data[0]} << 16) | (std::uint32_t{data[1]} << 8) | data[2]});
      return;
    }
    ++event;
    const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
    if (tagsSeen < 2 && text.starts_with("@T")) {
      (tagsSeen == 0 ? title : artist) = text.substr(2);
      ++tagsSeen;
    }
    if (type == SmfDecoder::kLyricEvent) {
      if (fallbacksWanted) lyricsNow.Add(tick, text);
      return;
    }
    sawText = true;
    // verslab's rule, on the decoded text events: the latest backslash
    // names the lyric track, whose bytes alone are words, while every mark
    // after the first backslash ends a line whichever track holds it.
    for (const char ch : text) {
      if (ch == kSlash || ch == kBackslash) {
        if (lyricTrack > 0) verslabLines.EndLine(track, tick, ch == kBackslash);
        if (ch == kBackslash) lyricTrack = track;
      } else if (lyricTrack == track) {
        verslabLines.Put(track, tick, event, ch);
      }
    }
    if (fallbacksWanted && verslabLines.HasLines()) {
      // The first source has words: the others will not be asked.
      fallbacksWanted = false;
      lyricsNow = lyricsBest = textsNow = textsBest = {};
    }
    if (!fallbacksWanted) return;
    textsNow.slashes += static_cast<std::size_t>(std::count(text.begin(), text.end(), kSlash));
    textsNow.Add(tick, text);
  }

  void OnTrackEnd() override {
    if (lyricsNow.pieces.size() > lyricsBest.pieces.size()) lyricsBest = std::move(lyricsNow);
    if (textsNow.slashes > textsBest.slashes) textsBest = std::move(textsNow);
    lyricsNow = {};
    textsNow = {};
  }

  std::string_view WhyNone() const {
    switch (decoder.outcome()) {
      case SmfDecoder::Outcome::kNoHeader: return "not a MIDI file: no MThd header at its start";
      case SmfDecoder::Outcome::kShortHeader: return "the MIDI header is cut short";
      default: break;
    }
    if (decoder.TracksSeen() == 0) return "no track chunk";
    if (!sawText && lyricsBest.pieces.empty()) return "no text or lyric events";
    return "no lines of words in its text or lyric events";
  }

  // Stamps through the tempo map of the lines' track: one map for the whole
  // file, or in format 2 one for each track.
  void Stamp(TickedLines& ticked) const {
    const bool perTrack = header.format == 2;
    std::vector<TempoEvent> ordered = tempos;
    TempoMap map(header.division);
    if (!perTrack) {
      std::stable_sort(ordered.begin(), ordered.end(),
                       [](const TempoEvent& a, const TempoEvent& b) { return a.tick < b.tick; });
      for (const TempoEvent& t : ordered) map.SetTempo(t.tick, t.microsecondsPerQuarter);
    }
    std::uint16_t mapTrack = 0;
    auto paragraphTick = ticked.paragraphTicks.begin();
    auto farTick = ticked.farTicks.begin();
    std::vector<SyllableRecord>& syllables = ticked.lines.Syllables();
    std::vector<LineRecord>& lines = ticked.lines.Lines();
    for (std::size_t l = 0; l < lines.size(); ++l) {
      LineRecord& line = lines[l];
      if (perTrack && line.track != mapTrack) {
        // Tempo events came track by track, so each track's are together.
        map = TempoMap(header.division);
        const auto [first, last] = std::equal_range(
            ordered.begin(), ordered.end(), TempoEvent{line.track, 0, 0},
            [](const TempoEvent& a, const TempoEvent& b) { return a.track < b.track; });
        for (auto t = first; t != last; ++t) map.SetTempo(t->tick, t->microsecondsPerQuarter);
        mapTrack = line.track;
      }
      const std::size_t next = l + 1 < lines.size() ? lines[l + 1].firstSyllable : syllables.size();
      if (next == line.firstSyllable) {
        line.centiseconds = map.Centiseconds(*paragraphTick++);
        continue;
      }
      for (std::size_t i = line.firstSyllable; i < next; ++i) {
        std::uint32_t& stamp = syllables[i].centiseconds;
        stamp = map.Centiseconds(stamp == kFarTick ? (farTick++)->tick : stamp);
      }
      line.centiseconds = syllables[line.firstSyllable].centiseconds;
    }
  }

  SmfDecoder decoder{*this};
  SmfHeader header;
  std::uint16_t track = 0;
  std::uint64_t event = 0;
  std::vector<TempoEvent> tempos;
  std::uint16_t lyricTrack = 0;
  LineBuilder verslabLines{false};
  bool sawText = false;
  bool fallbacksWanted = true;
  TrackPieces lyricsNow, lyricsBest;
  TrackPieces textsNow, textsBest;
  int tagsSeen = 0;
  std::string title, artist;
  bool finished = false;
};

TimedLyricReader::TimedLyricReader() : state_(std::make_unique<State>()) {}
TimedLyricReader::~TimedLyricReader() = default;
TimedLyricReader::TimedLyricReader(TimedLyricReader&&) noexcept = default;
TimedLyricReader& TimedLyricReader::operator=(TimedLyricReader&&) noexcept = default;

void TimedLyricReader::Feed(std::span<const std::uint8_t> block) {
  if (!state_->finished) state_->decoder.Feed(block);
}

std::uint64_t TimedLyricReader::DecoderSteps() const { return state_->decoder.Steps(); }

bool TimedLyricReader::WantsMore() const { return !state_->finished && state_->decoder.WantsMore(); }

TimedLyric TimedLyricReader::Finish() {
  State& s = *state_;
  TimedLyric out;
  if (s.finished) {
    out.whyNone = "the reader was finished before";
    return out;
  }
  s.finished = true;
  s.decoder.Finish();
  TickedLines ticked = s.verslabLines.Take();
  out.source = WordSource::kTextEvents;
  if (ticked.lines.empty() && !s.lyricsBest.pieces.empty()) {
    ticked = LinesOf(s.lyricsBest, LyricMarksEndLines(s.lyricsBest));
    out.source = WordSource::kLyricEvents;
  }
  if (ticked.lines.empty() && s.textsBest.slashes > 0) {
    ticked = LinesOf(s.textsBest, true);
    out.source = WordSource::kSlashTexts;
  }
  if (ticked.lines.empty()) {
    out.source = WordSource::kNone;
    out.whyNone = s.WhyNone();
    return out;
  }
  out.titleBytes = std::move(s.title);
  out.artistBytes = std::move(s.artist);
  s.Stamp(ticked);
  out.lines = std::move(ticked.lines);
  return out;
}

void LineList::Add(std::uint32_t centiseconds, std::uint16_t track, std::span<const Syllable> syllables) {
  lines_.push_back({static_cast<std::uint32_t>(syllables_.size()), centiseconds, track});
  for (const Syllable& s : syllables) {
    if (bytes_.size() + s.bytes.size() >= std::numeric_limits<std::uint32_t>::max()) throw std::bad_alloc();
    syllables_.push_back({static_cast<std::uint32_t>(bytes_.size()), s.centiseconds});
    bytes_ += s.bytes;
  }
}

std::string SampleForDetection(const TimedLyric& lyric) {
  std::string sample = lyric.titleBytes;
  sample += '\n';
  sample += lyric.artistBytes;
  for (const TimedLine& line : lyric.lines) {
    sample += '\n';
    sample += line.syllables.Joined();
  }
  return sample;
}

}  // namespace verslab::timed
