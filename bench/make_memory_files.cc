// Writes the files the timed lyric's memory is measured on, streamed, so
// that a file of 1 GB costs no memory to make:
//   make_memory_files SHAPE BYTES OUT
// SHAPE: notes (a word, then notes in running status), la (lyric events
// "la "), a (lyric events of one byte), tracks (65,535 tracks of a word and
// notes), tempo (a word, then tempo changes), tempo-alone (tempo changes
// and no word), texts (text events without a mark).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

class Writer {
 public:
  explicit Writer(std::FILE* f) : f_(f) {}
  void Put(const Bytes& b) {
    buffer_.insert(buffer_.end(), b.begin(), b.end());
    if (buffer_.size() >= (1 << 16)) Flush();
  }
  bool Flush() {
    ok_ = ok_ && std::fwrite(buffer_.data(), 1, buffer_.size(), f_) == buffer_.size();
    buffer_.clear();
    return ok_;
  }

 private:
  std::FILE* f_;
  Bytes buffer_;
  bool ok_ = true;
};

Bytes BigEndian(std::uint32_t v, int width) {
  Bytes b;
  for (int i = width - 1; i >= 0; --i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  return b;
}

Bytes Header(std::uint16_t tracks) {
  Bytes h = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1};
  for (const std::uint8_t b : BigEndian(tracks, 2)) h.push_back(b);
  h.push_back(0x01);
  h.push_back(0xE0);
  return h;
}

// A track chunk of `events` repeated to about `bytes`, after `first`.
void Track(Writer& w, std::uint64_t bytes, const Bytes& first, const Bytes& repeated) {
  const std::uint64_t count =
      !repeated.empty() && bytes > first.size() + 4 ? (bytes - first.size() - 4) / repeated.size() : 0;
  const std::uint64_t length = first.size() + count * repeated.size() + 4;
  Bytes head = {'M', 'T', 'r', 'k'};
  for (const std::uint8_t b : BigEndian(static_cast<std::uint32_t>(length), 4)) head.push_back(b);
  w.Put(head);
  w.Put(first);
  for (std::uint64_t i = 0; i < count; ++i) w.Put(repeated);
  w.Put({0x00, 0xFF, 0x2F, 0x00});
}

const Bytes kWord = {0x00, 0xFF, 0x01, 0x03, '\\', 'l', 'a'};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s notes|la|a|tracks|tempo|tempo-alone|texts BYTES OUT\n", argv[0]);
    return 2;
  }
  const std::string shape = argv[1];
  const std::uint64_t bytes = std::strtoull(argv[2], nullptr, 10);
  std::FILE* f = std::fopen(argv[3], "wb");
  if (f == nullptr) {
    std::perror(argv[3]);
    return 1;
  }
  Writer w(f);
  const Bytes tempo = {0x01, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20};
  if (shape == "notes") {
    w.Put(Header(1));
    // A note on with its status, then ons and offs (velocity 0) in running status.
    Track(w, bytes - 14, {0x00, 0xFF, 0x01, 0x03, '\\', 'l', 'a', 0x00, 0x90, 0x3C, 0x64},
          {0x01, 0x3C, 0x00, 0x01, 0x3C, 0x64});
  } else if (shape == "la") {
    w.Put(Header(1));
    Track(w, bytes - 14, {}, {0x01, 0xFF, 0x05, 0x03, 'l', 'a', ' '});
  } else if (shape == "a") {
    w.Put(Header(1));
    Track(w, bytes - 14, {}, {0x01, 0xFF, 0x05, 0x01, 'a'});
  } else if (shape == "tracks") {
    constexpr std::uint16_t kTracks = 65535;
    w.Put(Header(kTracks));
    const std::uint64_t each = (bytes - 14) / kTracks;
    for (std::uint32_t t = 0; t < kTracks; ++t) {
      Track(w, each - 8, kWord, {0x01, 0x90, 0x3C, 0x64, 0x01, 0x80, 0x3C, 0x00});
    }
  } else if (shape == "tempo" || shape == "tempo-alone") {
    const bool words = shape == "tempo";
    w.Put(Header(words ? 2 : 1));
    Track(w, bytes - 14 - (words ? 19 : 0), {}, tempo);
    if (words) Track(w, 19, kWord, {});
  } else if (shape == "texts") {
    w.Put(Header(1));
    Track(w, bytes - 14, {}, {0x01, 0xFF, 0x01, 0x03, 'l', 'a', ' '});
  } else {
    std::fprintf(stderr, "%s: no shape %s\n", argv[0], shape.c_str());
    return 2;
  }
  if (!w.Flush() || std::fclose(f) != 0) {
    std::perror(argv[3]);
    return 1;
  }
  return 0;
}
