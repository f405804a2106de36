#include "encodings/word_decoder.h"

#include "encodings/detection.h"
#include "encodings/encodings.h"
#include "text/utf8.h"

namespace verslab::encodings {

namespace {

// The length of the well-formed UTF-8 sequence beyond ASCII at the start of
// `bytes`, 0 for none.
std::size_t Utf8SequenceAt(std::string_view bytes) {
  // No sequence starts below C2 or above F4, nor goes on but with 80 to BF.
  const auto lead = static_cast<unsigned char>(bytes[0]);
  if (lead < 0xC2 || lead > 0xF4 || bytes.size() < 2 || (static_cast<unsigned char>(bytes[1]) & 0xC0) != 0x80) return 0;
  return text::DecodeFirst(bytes).length;
}

// Words whose bytes beyond ASCII are at least this many times as often in
// well-formed UTF-8 as not are UTF-8 with a few strays (a quotation mark
// typed in Windows-1252). No song of the labelled set in another encoding
// comes near: Thai in TIS-620 at most as often in as out.
constexpr std::size_t kMostlyUtf8 = 4;

bool MostlyUtf8(std::string_view sample) {
  std::size_t in = 0, out = 0;
  for (std::size_t i = 0; i < sample.size();) {
    if (const std::size_t n = Utf8SequenceAt(sample.substr(i)); n > 0) {
      in += n;
      i += n;
      continue;
    }
    out += static_cast<unsigned char>(sample[i]) >= 0x80 ? 1 : 0;
    ++i;
    // Words in another encoding are told early: the rest could not make up
    // for what is outside UTF-8 even if all of it were in.
    if (in + (sample.size() - i) < kMostlyUtf8 * out) return false;
  }
  return out > 0 && in >= kMostlyUtf8 * out;
}

// The words with every UTF-8 character beyond ASCII a blank: what is left
// for detecting the strays' encoding.
std::string WithoutUtf8(std::string_view sample) {
  std::string rest;
  for (std::size_t i = 0; i < sample.size();) {
    if (const std::size_t n = Utf8SequenceAt(sample.substr(i)); n > 0) {
      rest += ' ';
      i += n;
    } else {
      rest += sample[i++];
    }
  }
  return rest;
}

bool IsUtf16(Encoding e) { return e == Encoding::kUtf16Le || e == Encoding::kUtf16Be; }

}  // namespace

void EngineWordDecoder::Decide(std::string_view sample) {
  mixed_ = false;
  detected_ = false;
  if (const std::optional<Encoding> marked = ByteOrderMark(sample)) {
    encoding_ = *marked;
    return;
  }
  if (named_ && (IsUtf16(*named_) || *named_ == Encoding::kUtf8)) {
    encoding_ = *named_;
    return;
  }
  if (IsValidUtf8(sample)) {
    encoding_ = Encoding::kUtf8;
    return;
  }
  if (MostlyUtf8(sample)) {
    mixed_ = true;
    if (named_) {
      encoding_ = *named_;
      return;
    }
    const Detection strays = Detect(WithoutUtf8(sample));
    encoding_ = IsUtf16(strays.encoding) || strays.encoding == Encoding::kUtf8 ? Encoding::kWindows1252
                                                                                 : strays.encoding;
    detected_ = true;
    return;
  }
  if (named_) {
    encoding_ = *named_;
    return;
  }
  const Detection detection = Detect(sample);
  encoding_ = detection.encoding;
  detected_ = detection.detected;
}

void EngineWordDecoder::Decode(std::string_view bytes, std::string& out) {
  if (IsUtf16(encoding_) && !named_ && bytes.find('\0') == std::string_view::npos && !ByteOrderMark(bytes)) {
    // Words of a byte-order mark's file that hold no NUL are no UTF-16:
    // ASCII tags in another track.
    return DecodeClean(Encoding::kUtf8, bytes, out, true);
  }
  if (!mixed_) {
    if (clean_.encoding() != encoding_) clean_ = CleanDecoder(encoding_, true);
    return clean_.Append(bytes, out);
  }
  // UTF-8 as it is; each run of bytes between its characters in the strays'
  // encoding (ASCII bytes with them: a trail byte of a double-byte one).
  std::size_t start = 0;
  bool inStrays = false;
  for (std::size_t i = 0; i <= bytes.size();) {
    const std::size_t n = i < bytes.size() ? Utf8SequenceAt(bytes.substr(i)) : 0;
    const bool stray = i < bytes.size() && n == 0 && (inStrays || static_cast<unsigned char>(bytes[i]) >= 0x80);
    if (i == bytes.size() || n > 0 || stray != inStrays) {
      if (i > start) DecodeClean(inStrays ? encoding_ : Encoding::kUtf8, bytes.substr(start, i - start), out, true);
      start = i;
      inStrays = stray;
    }
    if (i == bytes.size()) break;
    i += n > 0 ? n : 1;
  }
}

}  // namespace verslab::encodings
