// timed_dump: the timed-lyric engine on one file, for checks from scripts.
//
//   timed_dump --stamps FILE       the source, then a line per syllable:
//                                  line number, track, centiseconds, end
//                                  centiseconds, hex UTF-8
//   timed_dump --lrc [--words] [--encoding NAME] FILE    the .lrc text
//   timed_dump --texts FILE        the decoded text events: track, hex bytes
//
// Words that are not UTF-8 are read by the engine's decoder in NAME (any of
// its labels), Windows-1252 where none is named. Reads FILE in blocks of
// 4096 bytes, as a host would.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "encodings/encodings.h"
#include "encodings/word_decoder.h"
#include "formats/format.h"
#include "timed/smf_decoder.h"
#include "timed/timed_lyric.h"

namespace {

using verslab::timed::WordSource;

const char* NameOf(WordSource source) {
  switch (source) {
    case WordSource::kTextEvents: return "text-events";
    case WordSource::kLyricEvents: return "lyric-events";
    case WordSource::kSlashTexts: return "slash-texts";
    case WordSource::kNone: break;
  }
  return "none";
}

class TextLister final : public verslab::timed::SmfEvents {
 public:
  void OnHeader(const verslab::timed::SmfHeader&) override {}
  void OnTrackStart(std::uint16_t track) override { track_ = track; }
  void OnMeta(std::uint8_t type, std::uint64_t, std::span<const std::uint8_t> data) override {
    if (type != verslab::timed::SmfDecoder::kTextEvent) return;
    std::printf("%u\t", track_);
    for (const std::uint8_t b : data) std::printf("%02x", b);
    std::printf("\n");
  }
  void OnTrackEnd() override {}

 private:
  std::uint16_t track_ = 0;
};

std::string_view Stem(std::string_view name) {
  name.remove_prefix(name.find_last_of('/') == std::string_view::npos ? 0 : name.find_last_of('/') + 1);
  return name.substr(0, name.rfind('.'));
}

int Usage() {
  std::fputs("usage: timed_dump --stamps FILE | --texts FILE | --lrc [--words] [--encoding NAME] FILE\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  bool stamps = false, lrc = false, texts = false;
  verslab::formats::RenderOptions options;
  std::string_view encoding;
  const char* name = nullptr;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--stamps") {
      stamps = true;
    } else if (arg == "--texts") {
      texts = true;
    } else if (arg == "--lrc") {
      lrc = true;
    } else if (arg == "--words") {
      options.words = true;
    } else if (arg == "--encoding" && i + 1 < argc) {
      encoding = argv[++i];
    } else if (name == nullptr && !arg.starts_with("--")) {
      name = argv[i];
    } else {
      return Usage();
    }
  }
  if (name == nullptr || stamps + lrc + texts != 1) return Usage();
  std::FILE* file = std::fopen(name, "rb");
  if (file == nullptr) {
    std::fprintf(stderr, "timed_dump: %s: %s\n", name, std::strerror(errno));
    return 1;
  }
  verslab::timed::TimedLyricReader reader;
  TextLister lister;
  verslab::timed::SmfDecoder decoder(lister);
  std::vector<std::uint8_t> block(4096);
  for (std::size_t n; (n = std::fread(block.data(), 1, block.size(), file)) > 0;) {
    if (texts) {
      decoder.Feed({block.data(), n});
    } else {
      reader.Feed({block.data(), n});
    }
  }
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) {
    std::fprintf(stderr, "timed_dump: %s: read error\n", name);
    return 1;
  }
  if (texts) {
    decoder.Finish();
    return 0;
  }
  verslab::encodings::Encoding named = verslab::encodings::Encoding::kWindows1252;
  if (!encoding.empty() && !verslab::encodings::EncodingNamed(encoding, named)) {
    std::fprintf(stderr, "timed_dump: no encoding is named %.*s\n", static_cast<int>(encoding.size()), encoding.data());
    return 2;
  }
  verslab::encodings::EngineWordDecoder words(named);
  const verslab::timed::TimedLyric lyric = reader.Finish(words, Stem(name));
  if (lrc) {
    const std::string text = verslab::formats::Render(verslab::formats::Format::kLrc, lyric, options);
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
  }
  std::printf("%s\t%.*s\n", NameOf(lyric.source), static_cast<int>(lyric.whyNone.size()), lyric.whyNone.data());
  std::size_t number = 0;
  for (const auto& line : lyric.lines) {
    ++number;
    if (line.syllables.empty()) {
      std::printf("%zu\t%u\t%u\t%u\t\n", number, line.track, line.centiseconds, line.endCentiseconds);
    }
    for (const auto& s : line.syllables) {
      std::printf("%zu\t%u\t%u\t%u\t", number, line.track, s.centiseconds, s.endCentiseconds);
      for (const char ch : s.text) std::printf("%02x", static_cast<unsigned char>(ch));
      std::printf("\n");
    }
  }
  return 0;
}
