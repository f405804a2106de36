#include "timed/timed_lyric.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

#include "timed/lyric_layout.h"
#include "timed/melody.h"
#include "timed/smf_decoder.h"
#include "timed/tags.h"
#include "timed/tempo_map.h"
#include "timed/word_lines.h"
#include "timed/word_sources.h"

namespace verslab::timed {

namespace {

// What one file may keep; past either the file has no words, said so,
// where memory would otherwise run out (the page's first).
constexpr std::size_t kMostEvents = std::size_t{1} << 24;
constexpr std::size_t kMostWordBytes = std::size_t{256} << 20;
constexpr std::size_t kMostTempoChanges = std::size_t{1} << 20;
// Of a tag, more is no name.
constexpr std::size_t kTagBytes = 1024;
// A detector decides on this much as well as on more.
constexpr std::size_t kSampleBytes = 64 * 1024;

// The words of an event: up to a NUL, past which a damaged file holds
// junk; words in UTF-16 (a byte order mark first) hold NULs of their own.
std::string_view UpToNul(std::string_view text) {
  if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF")) return text;
  // A plain loop: find() costs more than the few bytes of a syllable.
  std::size_t n = 0;
  while (n < text.size() && text[n] != '\0') ++n;
  return text.substr(0, n);
}

}  // namespace

struct TimedLyricReader::State final : SmfEvents {
  void OnHeader(const SmfHeader& h) override {
    header = h;
    tempos = TempoMap(h.division);
  }

  void OnTrackStart(std::uint16_t t) override {
    track = t;
    sources.TrackStart(t);
    melody.TrackStart(t);
  }

  void OnMeta(std::uint8_t type, std::uint64_t tick, std::span<const std::uint8_t> data) override {
    if (!overLimit.empty()) return;
    if (type == SmfDecoder::kSetTempo) {
      // Checked before the record is added: the store never grows past it.
      if (tempos.size() == kMostTempoChanges) return GiveUp("more than 1,048,576 tempo changes");
      tempos.Add(track, tick, (std::uint32_t{data[0]} << 16) | (std::uint32_t{data[1]} << 8) | data[2]);
      return;
    }
    sawEvents = true;
    const std::string_view text = UpToNul({reinterpret_cast<const char*>(data.data()), data.size()});
    if (text.starts_with('@')) {
      // Information, whole, in any source: never words, never cut at its marks.
      if (tagsSeen < 2 && text.starts_with("@T")) (tagsSeen++ == 0 ? title : artist) = text.substr(2, kTagBytes);
      return;
    }
    if (type == SmfDecoder::kLyricEvent) {
      sources.Lyric(tick, text);
    } else {
      sources.Text(tick, text);
    }
    if (sources.EventsKept() > kMostEvents || sources.BytesKept() > kMostWordBytes) {
      GiveUp("more than 16,777,216 syllables or 256 MiB of words");
    }
  }

  void OnNote(std::uint16_t t, std::uint8_t channel, std::uint8_t key, bool on, std::uint64_t tick) override {
    melody.Note(t, channel, key, on, tick);
    WantNotes(melody.WantsNotes());
  }

  void OnTrackEnd() override {
    const std::uint64_t last = decoder.TrackLastTick();
    melody.TrackEnd(last);
    WantNotes(WantsNotes() && melody.WantsNotes());
    const bool kept = sources.TrackEnd();
    if (header.format == 2) {
      // Each track on its own time line: the track's length now, and its
      // tempo changes only while its words may be asked for.
      tempos.PerTrack(track);
      length = std::max(length, tempos.Centiseconds(last));
      if (!kept) tempos.DropLast(track);
    } else {
      lastTick = std::max(lastTick, last);
    }
  }

  void GiveUp(std::string_view why) {
    overLimit = why;
    WantNotes(false);
    sources = {};
    tempos = TempoMap(header.division);
    melody = {};
  }

  std::string_view WhyNone() const {
    switch (decoder.outcome()) {
      case SmfDecoder::Outcome::kNoHeader: return "not a MIDI file: no MThd header at its start";
      case SmfDecoder::Outcome::kShortHeader: return "the MIDI header is cut short";
      default: break;
    }
    if (decoder.TracksSeen() == 0) return "no track chunk";
    if (!sawEvents) return "no text or lyric events";
    return "no lines of words in its text or lyric events";
  }

  LineList LinesOf(const WordSources::Candidate& candidate, WordDecoder& words, bool& lineEnds) {
    if (header.format == 2) tempos.PerTrack(candidate.events->track());
    return SourceLines(candidate, words, tempos, melody, SongLength(), lineEnds);
  }

  std::uint32_t SongLength() {
    if (header.format == 2) return length;
    return tempos.Centiseconds(lastTick);
  }

  SmfDecoder decoder{*this};
  SmfHeader header;
  std::uint16_t track = 0;
  TempoMap tempos;
  WordSources sources;
  Melody melody;
  bool sawEvents = false;
  int tagsSeen = 0;
  std::string title, artist;
  std::uint64_t lastTick = 0;
  std::uint32_t length = 0;  // format 2: the longest track's
  std::string_view overLimit;
  bool finished = false;
};

TimedLyricReader::TimedLyricReader() : state_(std::make_unique<State>()) {}
TimedLyricReader::~TimedLyricReader() = default;
TimedLyricReader::TimedLyricReader(TimedLyricReader&&) noexcept = default;
TimedLyricReader& TimedLyricReader::operator=(TimedLyricReader&&) noexcept = default;

void TimedLyricReader::Feed(std::span<const std::uint8_t> block) {
  if (WantsMore()) state_->decoder.Feed(block);
}

bool TimedLyricReader::WantsMore() const {
  return !state_->finished && state_->overLimit.empty() && state_->decoder.WantsMore();
}

std::uint64_t TimedLyricReader::DecoderSteps() const { return state_->decoder.Steps(); }

TimedLyric TimedLyricReader::Finish(WordDecoder& decoder, std::string_view fileStem) {
  State& s = *state_;
  TimedLyric out;
  if (s.finished) {
    out.whyNone = "the reader was finished before";
    return out;
  }
  s.finished = true;
  s.decoder.Finish();
  if (!s.overLimit.empty()) {
    out.whyNone = s.overLimit;
    return out;
  }
  const std::vector<WordSources::Candidate> candidates = s.sources.Candidates();
  if (candidates.empty()) {
    out.whyNone = s.WhyNone();
    return out;
  }
  {
    const EventTrack& first = *candidates.front().events;
    std::string sample = s.title;
    sample += '\n';
    sample += s.artist;
    // Made whole at once and written in place: a song's words are a few
    // KiB in thousands of events, a line end and the bytes of each.
    std::size_t size = sample.size();
    sample.resize(std::max(size, std::min(kSampleBytes, size + first.events() + first.textBytes())));
    char* const out = sample.data();
    EventTrack::Cursor cursor(first);
    std::uint64_t tick = 0;
    for (std::string_view raw; size < kSampleBytes && cursor.Next(tick, raw);) {
      out[size++] = '\n';
      const std::size_t n = std::min(raw.size(), kSampleBytes - size);
      CopyBytes(raw.substr(0, n), out + size);
      size += n;
    }
    sample.resize(size);
    decoder.Decide(sample);
  }
  out.encoding = decoder.Name();
  out.encodingDetected = decoder.Detected();
  bool lineEnds = false;
  for (const WordSources::Candidate& candidate : candidates) {
    out.lines = s.LinesOf(candidate, decoder, lineEnds);
    if (out.lines.empty()) continue;
    out.source = candidate.source;
    break;
  }
  if (out.lines.empty()) {
    out.whyNone = s.WhyNone();
    return out;
  }
  s.sources = {};
  out.lengthCentiseconds = s.SongLength();
  LayOut(out.lines, !lineEnds);
  std::string title, artist, stem;
  decoder.Decode(s.title, title);
  decoder.Decode(s.artist, artist);
  AppendCleanUtf8(fileStem, stem);
  for (std::string* tag : {&title, &artist}) std::erase_if(*tag, [](char c) { return c == '\r' || c == '\n'; });
  Tags tags = ChooseTags(std::move(title), std::move(artist), stem);
  out.title = std::move(tags.title);
  out.artist = std::move(tags.artist);
  return out;
}

void LineList::Add(std::uint32_t centiseconds, std::uint16_t track, std::span<const Syllable> syllables) {
  const auto first = static_cast<std::uint32_t>(syllables_.size());
  for (const Syllable& s : syllables) {
    if (bytes_.size() + s.text.size() >= std::numeric_limits<std::uint32_t>::max()) throw std::bad_alloc();
    syllables_.push_back({static_cast<std::uint32_t>(bytes_.size()), s.centiseconds, s.endCentiseconds});
    bytes_ += s.text;
  }
  const std::uint32_t end = syllables.empty() ? centiseconds : syllables.back().endCentiseconds;
  lines_.push_back({first, static_cast<std::uint32_t>(bytes_.size()), centiseconds, end, track});
}

}  // namespace verslab::timed
