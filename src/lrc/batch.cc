#include "lrc/batch.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "encodings/encodings.h"
#include "encodings/word_decoder.h"
#include "formats/format.h"
#include "lrc/messages.h"
#include "lrc/options.h"
#include "lrc/progress_line.h"
#include "lrc/replacement.h"
#include "names/display_name.h"
#include "names/lrc_name.h"
#include "timed/timed_lyric.h"

#ifndef VERSLAB_VERSION
#error "VERSLAB_VERSION must name the version"
#endif

namespace verslab::lrc {

namespace {

// --format, else -o OUT's extension, else LRC.
formats::Format FormatOf(const Options& options) {
  if (options.format) return *options.format;
  if (options.output && *options.output != "-") return formats::FormatOfFileName(*options.output).value_or(formats::Format::kLrc);
  return formats::Format::kLrc;
}

// The name without its folder and its extension.
std::string_view FileStem(std::string_view name, std::string_view separators) {
  const auto slash = name.find_last_of(separators);
  if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
  const auto dot = name.rfind('.');
  return dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot);
}

// Blocks of this size keep memory flat whatever the file's size, and are
// large enough that a read costs nothing next to the decode: 64 KiB took
// the same time and about 200 KiB more of peak resident memory.
constexpr std::size_t kReadBlock = 32 * 1024;

class Batch {
 public:
  Batch(LrcHost& host, const Options& options)
      : host_(host), options_(options), format_(FormatOf(options)), block_(new std::uint8_t[kReadBlock]) {}

  // False when the FILE gave no .lrc; the message is out. A file whose
  // words do not fit in memory fails alone, its temporary file removed.
  bool Convert(const std::string& file, ProgressLine& progress) {
    try {
      return TryConvert(file, progress);
    } catch (const std::bad_alloc&) {
      return Fail(progress, file, messages::kOutOfMemory);
    }
  }

 private:
  bool TryConvert(const std::string& file, ProgressLine& progress);

  bool Fail(ProgressLine& progress, std::string_view name, std::string_view what, std::string_view more = {}) {
    Say(progress, name, what, more);
    return false;
  }

  // "verslab-lrc: NAME: what", the progress line out of its way.
  void Say(ProgressLine& progress, std::string_view name, std::string_view what, std::string_view more) {
    progress.Clear();
    const ConsoleTraits traits = host_.ErrorTraits();
    const std::string shown = traits.terminal ? names::DisplayName(name, traits.utf8Names) : std::string(name);
    const std::string_view pieces[] = {messages::kProgram, ": ", shown, ": ", what, more, "\n"};
    host_.WriteError(pieces);
  }

  LrcHost& host_;
  const Options& options_;
  const formats::Format format_;
  // Not zeroed: a read fills what is used of it.
  std::unique_ptr<std::uint8_t[]> block_;
  // Each .lrc this batch made, and the FILE it came from: a second FILE
  // with the same .lrc would replace the first one's words.
  std::vector<std::pair<FileIdentity, std::string>> made_;
};

bool Batch::TryConvert(const std::string& file, ProgressLine& progress) {
  Opened<TimedInput> input = host_.OpenInput(file);
  if (!input.status.ok()) return Fail(progress, file, input.status.reason());

  bool toStandardOutput = options_.output == "-";
  // Messages name the .lrc as the user knows it.
  const std::string named =
      options_.output ? *options_.output : names::MadeName(file, host_.NameSeparators(), formats::ExtensionOf(format_));
  const std::string_view shown = toStandardOutput ? messages::kStandardOutput : std::string_view(named);
  // A name the user gave leads where its links lead, as a shell's ">" does
  // (-o /dev/stdout); a link in a made name's place is replaced instead,
  // never written through.
  const bool givenName = options_.output && !toStandardOutput;
  const std::string target = givenName ? host_.FollowLinks(named) : named;
  // Made before the input is read, so that a folder that takes no file is
  // known at once, not after a long read.
  std::unique_ptr<Replacement> replacement;
  std::unique_ptr<Sink> device;
  Entry entry;
  if (!toStandardOutput) {
    entry = host_.LookUp(target, givenName);
    if (entry.identity.known()) {
      if (entry.identity == input.it->Identity()) return Fail(progress, named, messages::kWouldReplaceInput);
      for (const auto& [identity, from] : made_) {
        if (identity == entry.identity) {
          return Fail(progress, named, messages::kWrittenFrom, from + std::string(messages::kWrittenFromEnd));
        }
      }
    }
    if (entry.kind == EntryKind::kFolder) return Fail(progress, named, messages::kIsAFolder);
    // A given name that leads to the file standard output is open on
    // (/dev/stdout after "> out.txt" or ">> out.txt") is written into it as
    // -o - is: at its offset, appended after ">>", never replaced.
    toStandardOutput = givenName && entry.identity.known() && entry.identity == host_.StandardOutputIdentity();
  }
  if (!toStandardOutput) {
    // Only a name the user gave is written into; in a made name's place a
    // pipe or a device is a file like any other, never opened.
    if (entry.kind == EntryKind::kDevice && givenName) {
      Opened<Sink> opened = host_.OpenDevice(target);
      if (!opened.status.ok()) return Fail(progress, named, opened.status.reason());
      device = std::move(opened.it);
    } else {
      if (entry.kind != EntryKind::kNone && !options_.force) return Fail(progress, named, messages::kAlreadyExists);
      Opened<Replacement> begun = Replacement::Begin(host_, target);
      if (!begun.status.ok()) return Fail(progress, named, begun.status.reason());
      replacement = std::move(begun.it);
    }
  }

  timed::TimedLyricReader reader;
  for (;;) {
    const ReadResult read = input.it->Read({block_.get(), kReadBlock});
    if (!read.status.ok()) return Fail(progress, file, read.status.reason());
    if (read.bytes == 0) break;
    reader.Feed({block_.get(), read.bytes});
    if (!reader.WantsMore()) break;  // the rest cannot change the lyric: not MIDI, or past the last track
  }
  input.it.reset();
  // The engine's decoder, the same on every host: the encoding named, or
  // the one detected on the words.
  encodings::Encoding given{};
  const bool isNamed = options_.encoding && encodings::EncodingNamed(*options_.encoding, given);
  encodings::EngineWordDecoder words = isNamed ? encodings::EngineWordDecoder(given) : encodings::EngineWordDecoder();
  const timed::TimedLyric lyric = reader.Finish(words, FileStem(file, host_.NameSeparators()));
  if (lyric.source == timed::WordSource::kNone) return Fail(progress, file, messages::kNoWords, lyric.whyNone);
  if (options_.verbose) {
    std::string said(words.Name());
    if (!words.OthersName().empty()) said += std::string(messages::kOthersIn) + std::string(words.OthersName());
    said += words.AsNamed() ? messages::kNamed : words.Detected() ? messages::kDetected : "";
    Say(progress, file, messages::kWordsIn, said);
  }

  // Written as it is made: the text is never held whole beside the words.
  HostStatus written;
  const formats::RenderOptions rendering = {.words = options_.words,
                                            .offsetMilliseconds = options_.offsetMilliseconds.value_or(0)};
  formats::Render(format_, lyric, rendering, [&](std::string_view piece) {
    written = toStandardOutput ? host_.WriteStandardOutput(piece)
              : device         ? device->Write(piece)
                               : replacement->Write(piece);
    return written.ok();
  });
  if (!written.ok()) return Fail(progress, shown, written.reason());
  if (toStandardOutput) return true;
  if (device) {
    if (HostStatus s = device->Close(); !s.ok()) return Fail(progress, named, s.reason());
    return true;
  }
  // Whether a file took the name is settled here, at the moment of
  // replacing, not at the look before the long read.
  if (HostStatus s = replacement->Commit(options_.force); !s.ok()) {
    return Fail(progress, named, s.exists() ? messages::kAlreadyExists : std::string_view(s.reason()));
  }
  made_.emplace_back(replacement->Identity(), file);
  return true;
}

// --list-encodings: each encoding's name, then the other names it is known by.
std::string EncodingList() {
  std::string text;
  for (const encodings::EncodingInfo& info : encodings::AllEncodings()) {
    text += info.name;
    for (const std::string_view label : info.labels) {
      const bool sameAsName = std::equal(label.begin(), label.end(), info.name.begin(), info.name.end(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
      });
      if (sameAsName) continue;
      text += ' ';
      text += label;
    }
    text += '\n';
  }
  return text;
}

int UsageError(LrcHost& host, std::string_view what, std::string_view more = {}) {
  const std::string_view pieces[] = {messages::kProgram, ": ", what, more, "\n", messages::kTryHelp, "\n"};
  host.WriteError(pieces);
  return kUsageError;
}

int Show(LrcHost& host, std::string_view text) {
  if (HostStatus s = host.WriteStandardOutput(text); !s.ok()) {
    const std::string_view pieces[] = {messages::kProgram, ": ", messages::kStandardOutput, ": ", s.reason(), "\n"};
    host.WriteError(pieces);
    return kSomeFailed;
  }
  return kAllWritten;
}

}  // namespace

int RunBatch(LrcHost& host) {
  const std::vector<std::string> args = host.Arguments();
  const ParsedOptions parsed = ParseOptions(args);
  if (!parsed.usageError.empty()) return UsageError(host, parsed.usageError);
  const Options& options = parsed.options;
  if (options.help) return Show(host, messages::kHelp);
  if (options.version) return Show(host, std::string(messages::kProgram) + " " + VERSLAB_VERSION + "\n");
  if (options.listEncodings) return Show(host, EncodingList());
  // A name that is no encoding's fails the command line, before any file.
  encodings::Encoding named{};
  if (options.encoding && !encodings::EncodingNamed(*options.encoding, named)) {
    const std::string_view closest = encodings::ClosestLabel(*options.encoding);
    return UsageError(host, messages::kUnknownEncoding,
                      "'" + *options.encoding + "'" +
                          (closest.empty() ? std::string()
                                           : std::string(messages::kClosestEncoding) + std::string(closest) +
                                                 std::string(messages::kClosestEncodingEnd)));
  }

  Batch batch(host, options);
  ProgressLine progress(host, options.files.size());
  bool allWritten = true;
  for (std::size_t i = 0; i < options.files.size(); ++i) {
    allWritten = batch.Convert(options.files[i], progress) && allWritten;
    progress.Update(i + 1);
  }
  progress.Clear();
  return allWritten ? kAllWritten : kSomeFailed;
}

}  // namespace verslab::lrc
