#include "support/reference_walk.h"

#include <algorithm>
#include <string_view>

namespace verslab::testing {

namespace {

constexpr std::size_t kBlock = 64000;

struct EndOfWalk {
  std::uint16_t number;
};

class Walk {
 public:
  Walk(const Bytes& file, std::uint64_t size) : file_(file), size_(size), buffer_(kBlock, 0) {
    blocks_ = size / kBlock + (size % kBlock > 0 ? 1 : 0);
  }

  std::uint8_t Next() {
    if (pos_ == kBlock) Refill();
    return buffer_[pos_++];
  }
  void Skip(int n) {
    for (int i = 0; i < n; ++i) Next();
  }

  void Put(std::uint8_t b) { out_.push_back(b); }
  void PutLineEnd() {
    Put(13);
    Put(10);
  }

  int requests = 0;
  Bytes& out() { return out_; }

 private:
  void Refill() {
    ++read_;
    if (read_ == blocks_) want_ = size_ % kBlock > 0 ? size_ % kBlock : kBlock;
    ++requests;
    const std::size_t got = std::min<std::size_t>(want_, file_.size() - offset_);
    std::fill(buffer_.begin(), buffer_.end(), 0);
    std::copy_n(file_.begin() + static_cast<std::ptrdiff_t>(offset_), got, buffer_.begin());
    offset_ += got;
    if (got < want_) throw EndOfWalk{100};
    pos_ = 0;
  }

  const Bytes& file_;
  std::uint64_t size_;
  std::uint64_t blocks_ = 0;
  std::uint64_t read_ = 0;
  std::size_t want_ = kBlock;
  std::size_t offset_ = 0;
  Bytes buffer_;
  std::size_t pos_ = kBlock;
  Bytes out_;
};

}  // namespace

ReferenceResult ReferenceWalk(const Bytes& file, std::uint64_t reportedSize) {
  Walk w(file, reportedSize);
  ReferenceResult result;
  try {
    w.Skip(10);
    unsigned tracks = w.Next() * 256u;
    tracks += w.Next();
    w.Skip(2);
    unsigned lyricTrack = 0;
    for (unsigned track = 1; track <= tracks; ++track) {
      w.Skip(4);
      unsigned length = 0;
      for (int i = 0; i < 4; ++i) length = (length * 256 + w.Next()) % 65536;
      for (unsigned pos = 1; pos <= length;) {
        ++pos;
        if (w.Next() != 0xFF) continue;
        ++pos;
        if (w.Next() != 0x01) continue;
        ++pos;
        const unsigned n = w.Next();
        for (unsigned i = 0; i < n; ++i) {
          ++pos;
          const std::uint8_t b = w.Next();
          if (b == '/' || b == '\\') {
            if (lyricTrack > 0) w.PutLineEnd();
            if (b == '\\') lyricTrack = track;
          } else if (lyricTrack == track) {
            w.Put(b);
          }
        }
      }
    }
    for (int i = 0; i < 3; ++i) w.PutLineEnd();
    for (const char c : std::string_view("                <<<  This text was ripped with VERSLAB.  >>> ")) {
      w.Put(static_cast<std::uint8_t>(c));
    }
    w.PutLineEnd();
    w.PutLineEnd();
    result.stored = w.out();
  } catch (const EndOfWalk& end) {
    result.number = end.number;
    result.stored.assign(w.out().begin(), w.out().begin() + static_cast<std::ptrdiff_t>(w.out().size() / 128 * 128));
  }
  result.requests = w.requests;
  return result;
}

}  // namespace verslab::testing
