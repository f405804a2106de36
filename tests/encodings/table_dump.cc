// Prints what the decoder makes of every short code of the encodings
// named on the command line, for table_check.py to hold against a second
// implementation: one line per code, its bytes in hex and the code point it
// decodes to alone, or "-" where it decodes to anything else.
#include <cstdio>
#include <string>
#include <string_view>

#include "encodings/encodings.h"

namespace {

using verslab::encodings::Encoding;

void Print(Encoding encoding, const std::string& bytes) {
  std::string out;
  verslab::encodings::DecodeAppend(encoding, bytes, out);
  for (const char c : bytes) std::printf("%02x", static_cast<unsigned char>(c));
  // One code point, and not the mark of an undecodable byte.
  const auto lead = static_cast<unsigned char>(out.empty() ? 0 : out[0]);
  const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  if (out.size() != length || out == "\xEF\xBF\xBD") {
    std::printf(" -\n");
    return;
  }
  char32_t c = length == 1 ? lead : lead & (0xFF >> (length + 1));
  for (std::size_t i = 1; i < length; ++i) c = (c << 6) | (static_cast<unsigned char>(out[i]) & 0x3F);
  std::printf(" %x\n", static_cast<unsigned>(c));
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    Encoding encoding{};
    if (!verslab::encodings::EncodingNamed(argv[i], encoding)) {
      std::fprintf(stderr, "table_dump: unknown encoding %s\n", argv[i]);
      return 2;
    }
    const bool multiByte = encoding >= Encoding::kShiftJis;
    std::printf("= %s\n", argv[i]);
    for (int b = 0x80; b < 0x100; ++b) {
      Print(encoding, std::string(1, static_cast<char>(b)));
      if (!multiByte) continue;
      for (int t = 0x30; t < 0x100; ++t) {
        const std::string pair{static_cast<char>(b), static_cast<char>(t)};
        if (t >= 0x40 || encoding != Encoding::kGb18030) Print(encoding, pair);
        if (encoding == Encoding::kGb18030 && t <= 0x39) {
          for (int b3 = 0x81; b3 < 0xFF; ++b3) {
            for (int b4 = 0x30; b4 <= 0x39; ++b4) Print(encoding, pair + static_cast<char>(b3) + static_cast<char>(b4));
          }
        }
        if (encoding == Encoding::kEucJp && b == 0x8F && t >= 0xA1) {
          for (int b3 = 0xA1; b3 < 0xFF; ++b3) Print(encoding, pair + static_cast<char>(b3));
        }
      }
    }
  }
  return 0;
}
