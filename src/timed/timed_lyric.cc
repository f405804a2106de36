#include "timed/timed_lyric.h"

#include <algorithm>
#include <limits>
#include <new>
#include <utility>

#include "timed/line_builder.h"
#include "timed/lyric_layout.h"
#include "timed/melody.h"
#include "timed/smf_decoder.h"
#include "timed/tags.h"
#include "timed/tempo_map.h"
#include "timed/text_encoding.h"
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

// How many bytes the UTF-8 character that `text` ends in lacks.
std::size_t MissingAtEnd(std::string_view text) {
  for (std::size_t back = 1; back <= std::min<std::size_t>(4, text.size()); ++back) {
    const auto b = static_cast<std::uint8_t>(text[text.size() - back]);
    if ((b & 0xC0) == 0x80) continue;
    const std::size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    return length > back ? length - back : 0;
  }
  return 0;
}

bool IsUtf8(std::string_view name) {
  return name.size() == 5 && (name[0] | 0x20) == 'u' && (name[1] | 0x20) == 't' && (name[2] | 0x20) == 'f' &&
         name[3] == '-' && name[4] == '8';
}

// The words of an event: up to a NUL, past which a damaged file holds
// junk; words in UTF-16 (a byte order mark first) hold NULs of their own.
std::string_view UpToNul(std::string_view text) {
  if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF")) return text;
  return text.substr(0, text.find('\0'));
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
    if (melody.WantsNotes() && overLimit.empty()) melody.Note(t, channel, key, on, tick);
  }

  void OnTrackEnd() override {
    const std::uint64_t last = decoder.TrackLastTick();
    melody.TrackEnd(last);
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

  // The candidate's lines, stamped, through `decoder`: the line marks are
  // looked for in decoded characters.
  LineList LinesOf(const WordSources::Candidate& candidate, WordDecoder& words, bool& lineEnds) {
    const EventTrack& events = *candidate.events;
    if (header.format == 2) tempos.PerTrack(events.track());
    {
      std::vector<std::uint64_t> ticks;
      ticks.reserve(events.events());
      EventTrack::Cursor cursor(events);
      std::uint64_t tick = 0;
      for (std::string_view raw; cursor.Next(tick, raw);) ticks.push_back(tick);
      melody.Choose(ticks);
    }
    const bool verslabsRule = candidate.source == WordSource::kTextEvents;
    LineBuilder lines(events.track(), !verslabsRule);
    lines.Reserve(events.events(), events.textBytes());
    bool afterBackslash = !verslabsRule;
    // verslab's rule has a backslash at least, a line mark of its own.
    lineEnds = verslabsRule;
    bool afterCr = false;
    const bool utf8 = IsUtf8(words.Name());
    std::string text, joined;
    std::size_t taken = 0;  // bytes of this event that the one before took
    EventTrack::Cursor cursor(events);
    std::uint64_t tick = 0;
    for (std::string_view raw; cursor.Next(tick, raw);) {
      raw.remove_prefix(std::min(taken, raw.size()));
      taken = 0;
      if (const std::size_t missing = utf8 ? MissingAtEnd(raw) : 0; missing > 0) {
        // A character split between events goes with the one it starts in.
        EventTrack::Cursor ahead = cursor;
        std::uint64_t nextTick = 0;
        std::string_view next;
        if (ahead.Next(nextTick, next) && next.size() >= missing &&
            std::all_of(next.begin(), next.begin() + static_cast<std::ptrdiff_t>(missing),
                        [](char c) { return (static_cast<std::uint8_t>(c) & 0xC0) == 0x80; })) {
          joined.assign(raw);
          joined.append(next.substr(0, missing));
          raw = joined;
          taken = missing;
        }
      }
      text.clear();
      words.Decode(raw, text);
      const std::optional<std::uint64_t> noteEnd = melody.EndOfNoteAt(tick);
      lines.Event(tempos.Centiseconds(tick),
                  noteEnd ? std::optional<std::uint32_t>(tempos.Centiseconds(*noteEnd)) : std::nullopt);
      for (const char ch : text) {
        if (verslabsRule) {
          // verslab's rule in one track: words after its first backslash.
          if (ch == '/' || ch == '\\') {
            if (afterBackslash) lines.EndLine(ch == '\\');
            afterBackslash = afterBackslash || ch == '\\';
          } else if (afterBackslash && ch != '\r' && ch != '\n') {
            lines.Put(ch);  // line ends are marks of other sources only
          }
          continue;
        }
        const bool crLf = afterCr && ch == '\n';
        afterCr = ch == '\r';
        if (crLf) continue;
        if (ch == '\r' || ch == '\n') {
          lines.EndLine(false);
          lineEnds = true;
        } else if (candidate.marks && (ch == '/' || ch == '\\')) {
          lines.EndLine(ch == '\\');
          lineEnds = true;
        } else {
          lines.Put(ch);
        }
      }
    }
    return lines.Take(SongLength());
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
    std::string sample = s.title;
    sample += '\n';
    sample += s.artist;
    EventTrack::Cursor cursor(*candidates.front().events);
    std::uint64_t tick = 0;
    for (std::string_view raw; sample.size() < kSampleBytes && cursor.Next(tick, raw);) {
      sample += '\n';
      sample += raw.substr(0, kSampleBytes - std::min(kSampleBytes, sample.size()));
    }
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
