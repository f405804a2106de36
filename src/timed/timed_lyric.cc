#include "timed/timed_lyric.h"

#include <algorithm>
#include <utility>

#include "timed/line_builder.h"
#include "timed/smf_decoder.h"
#include "timed/tempo_map.h"

namespace verslab::timed {

namespace {

constexpr char kSlash = '/';
constexpr char kBackslash = '\\';

// One text or lyric event of a track.
struct Piece {
  std::uint64_t tick = 0;
  std::string bytes;
};

struct TrackPieces {
  std::uint16_t track = 0;
  std::vector<Piece> pieces;
  std::size_t slashes = 0;
};

struct TempoEvent {
  std::uint16_t track = 0;
  std::uint64_t tick = 0;
  std::uint32_t microsecondsPerQuarter = 0;
};

bool AnyHolds(const std::vector<Piece>& pieces, const char* bytes) {
  return std::any_of(pieces.begin(), pieces.end(),
                     [&](const Piece& p) { return p.bytes.find_first_of(bytes) != std::string::npos; });
}

// Marks end lyric lines where the file does not end them by CR or LF: there
// a slash is as likely a word's own (AC/DC).
bool LyricMarksEndLines(const std::vector<Piece>& pieces) {
  return !AnyHolds(pieces, "\r\n") && AnyHolds(pieces, "/\\");
}

// Lines of one track's events, ended at CR, LF or CR LF (across events too),
// and at `/` and `\` when `marks`.
std::vector<TickedLine> LinesOf(const TrackPieces& track, bool marks) {
  LineBuilder lines(true);
  bool afterCr = false;
  std::uint64_t event = 0;
  for (const Piece& piece : track.pieces) {
    ++event;
    for (const char ch : piece.bytes) {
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
  }
  return lines.Take();
}

}  // namespace

struct TimedLyricReader::State final : SmfEvents {
  void OnHeader(const SmfHeader& h) override { header = h; }

  void OnTrackStart(std::uint16_t t) override {
    track = t;
    lyricsNow = {t, {}, 0};
    textsNow = {t, {}, 0};
  }

  void OnMeta(std::uint8_t type, std::uint64_t tick, std::span<const std::uint8_t> data) override {
    if (type == SmfDecoder::kSetTempo) {
      tempos.push_back({track, tick, (std::uint32_t{data[0]} << 16) | (std::uint32_t{data[1]} << 8) | data[2]});
      return;
    }
    ++event;
    std::string text(data.begin(), data.end());
    if (tagsSeen < 2 && text.starts_with("@T")) {
      (tagsSeen == 0 ? title : artist) = text.substr(2);
      ++tagsSeen;
    }
    if (type == SmfDecoder::kLyricEvent) {
      lyricsNow.pieces.push_back({tick, std::move(text)});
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
    textsNow.slashes += static_cast<std::size_t>(std::count(text.begin(), text.end(), kSlash));
    textsNow.pieces.push_back({tick, std::move(text)});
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
  void Stamp(std::vector<TickedLine>& ticked, TimedLyric& out) const {
    const bool perTrack = header.format == 2;
    std::vector<TempoEvent> ordered = tempos;
    if (!perTrack) {
      std::stable_sort(ordered.begin(), ordered.end(),
                       [](const TempoEvent& a, const TempoEvent& b) { return a.tick < b.tick; });
    }
    TempoMap map(header.division);
    if (!perTrack) {
      for (const TempoEvent& t : ordered) map.SetTempo(t.tick, t.microsecondsPerQuarter);
    }
    std::uint16_t mapTrack = 0;
    out.lines.reserve(ticked.size());
    for (TickedLine& line : ticked) {
      if (perTrack && line.track != mapTrack) {
        // Tempo events came track by track, so each track's are together.
        map = TempoMap(header.division);
        const auto [first, last] = std::equal_range(
            ordered.begin(), ordered.end(), TempoEvent{line.track, 0, 0},
            [](const TempoEvent& a, const TempoEvent& b) { return a.track < b.track; });
        for (auto t = first; t != last; ++t) map.SetTempo(t->tick, t->microsecondsPerQuarter);
        mapTrack = line.track;
      }
      TimedLine timed;
      timed.track = line.track;
      timed.centiseconds = map.Centiseconds(line.syllables.empty() ? line.tick : line.syllables.front().tick);
      timed.syllables.reserve(line.syllables.size());
      for (TickedSyllable& s : line.syllables) {
        timed.syllables.push_back({map.Centiseconds(s.tick), std::move(s.bytes)});
      }
      out.lines.push_back(std::move(timed));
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

TimedLyric TimedLyricReader::Finish() {
  State& s = *state_;
  TimedLyric out;
  if (s.finished) {
    out.whyNone = "the reader was finished before";
    return out;
  }
  s.finished = true;
  s.decoder.Finish();
  std::vector<TickedLine> lines = s.verslabLines.Take();
  out.source = WordSource::kTextEvents;
  if (lines.empty() && !s.lyricsBest.pieces.empty()) {
    lines = LinesOf(s.lyricsBest, LyricMarksEndLines(s.lyricsBest.pieces));
    out.source = WordSource::kLyricEvents;
  }
  if (lines.empty() && s.textsBest.slashes > 0) {
    lines = LinesOf(s.textsBest, true);
    out.source = WordSource::kSlashTexts;
  }
  if (lines.empty()) {
    out.source = WordSource::kNone;
    out.whyNone = s.WhyNone();
    return out;
  }
  out.titleBytes = std::move(s.title);
  out.artistBytes = std::move(s.artist);
  s.Stamp(lines, out);
  return out;
}

}  // namespace verslab::timed
