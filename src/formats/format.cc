/*
 * Turns a format's name or a file's extension into a Format and runs the renderer that belongs to
 * it. One table drives the lookups in both directions and the rendering. The streaming Render
 * lends the writer to an Output, lets the chosen renderer fill it and flushes the rest; the
 * string-returning Render is the same path with a writer that collects.
 */
#include "formats/format.h"

#include <array>
#include <cctype>

#include "formats/output.h"
#include "formats/renderers.h"

namespace verslab::formats {

namespace {

struct Known {
  Format format;
  std::string_view name;
  std::string_view extension;
  void (*render)(const timed::TimedLyric&, const RenderOptions&, detail::Output&);
};

// Of indexes this table by the enum's value, so the rows must stand in the order of Format: kVtt
// is 2 and finds the third row.
constexpr std::array<Known, 5> kFormats = {{
    {Format::kLrc, "lrc", ".lrc", detail::RenderLrc},
    {Format::kSrt, "srt", ".srt", detail::RenderSrt},
    {Format::kVtt, "vtt", ".vtt", detail::RenderVtt},
    {Format::kAss, "ass", ".ass", detail::RenderAss},
    {Format::kJson, "json", ".json", detail::RenderJson},
}};

const Known& Of(Format format) { return kFormats[static_cast<std::size_t>(format)]; }

bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::optional<Format> FormatNamed(std::string_view name) {
  for (const Known& known : kFormats) {
    if (SameLetters(name, known.name)) return known.format;
  }
  return std::nullopt;
}

std::string_view NameOf(Format format) { return Of(format).name; }
std::string_view ExtensionOf(Format format) { return Of(format).extension; }

std::optional<Format> FormatOfFileName(std::string_view fileName) {
  for (const Known& known : kFormats) {
    // The strict comparison keeps the subtraction from wrapping and leaves a bare ".srt" without a
    // format; "a.SRT" is 5 long against 4, so its tail from 1 is compared.
    if (fileName.size() > known.extension.size() &&
        SameLetters(fileName.substr(fileName.size() - known.extension.size()), known.extension)) {
      return known.format;
    }
  }
  return std::nullopt;
}

void Render(Format format, const timed::TimedLyric& lyric, const RenderOptions& options, const Writer& write) {
  detail::Output output(write);
  Of(format).render(lyric, options, output);
  // Hands over what is left below the piece size; a short lyric reaches the writer only here.
  output.Flush();
}

std::string Render(Format format, const timed::TimedLyric& lyric, const RenderOptions& options) {
  std::string all;
  Render(format, lyric, options, [&](std::string_view piece) {
    all += piece;
    return true;
  });
  return all;
}

}  // namespace verslab::formats
