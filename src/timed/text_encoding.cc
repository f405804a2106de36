/*
 * Turns text in a single-byte code page into UTF-8, and cleans text that is already UTF-8. Three
 * tables built at compile time map the bytes 0x80 to 0xFF to code points; BuiltInTranscoder picks
 * one by name and hands it to a TableTranscoder, which writes through AppendCodePoint. Cleaning is
 * a separate path: the table path copies control characters through, while AppendCleanUtf8 leaves
 * them out.
 */
#include "timed/text_encoding.h"

#include <array>
#include <cstdint>
#include <memory>

#include "text/clean.h"
#include "text/utf8.h"
#include "timed/timed_lyric.h"

namespace verslab::timed {

namespace {

constexpr char32_t kReplacement = text::kReplacement;


// Code points of the bytes 0x80 to 0xFF; 0 where the code page has none.
using HighHalf = std::array<char16_t, 128>;

constexpr HighHalf kWindows1252 = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,       // 88
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,  // 98
    0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7,  // A0: Latin-1 from here
    0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF,
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
    0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF,
    0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7,
    0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF,
    0x00D0, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D7,
    0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00DF,
    0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7,
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF,
    0x00F0, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00F7,
    0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x00FF,
};

constexpr HighHalf MakeWindows1251() {
  // Only the 64 entries for 0x80 to 0xBF are listed; the others start as 0 until the loop fills
  // them. Byte 0xE0 is index 96, so i is 32 and the entry 0x0430.
  HighHalf table = {
      0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
      0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
      0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
      0,      0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
      0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
      0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
      0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
      0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
  };
  // C0 to FF: А to я in order.
  for (int i = 0; i < 64; ++i) table[64 + i] = static_cast<char16_t>(0x0410 + i);
  return table;
}
constexpr HighHalf kWindows1251 = MakeWindows1251();

// Each byte is its own code point here, so no entry is 0 and 0x80 to 0x9F give C1 controls.
constexpr HighHalf MakeLatin1() {
  HighHalf table{};
  for (int i = 0; i < 128; ++i) table[i] = static_cast<char16_t>(0x80 + i);
  return table;
}
constexpr HighHalf kLatin1 = MakeLatin1();

class TableTranscoder final : public Transcoder {
 public:
  explicit TableTranscoder(const HighHalf& high) : high_(high) {}
  void ToUtf8(std::string_view bytes, std::string& out) override {
    for (const char ch : bytes) {
      const auto b = static_cast<std::uint8_t>(ch);
      // ASCII is the same in these code pages and in UTF-8, so the byte is copied as it is.
      if (b < 0x80) {
        out.push_back(ch);
      } else {
        const char16_t c = high_[b - 0x80];
        // A 0 marks a hole in the page: 0x81 in windows-1252 is index 1, holds 0 and comes out as
        // U+FFFD.
        AppendCodePoint(c == 0 ? kReplacement : c, out);
      }
    }
  }

 private:
  // Held by reference, so the table must outlive the transcoder; the ones passed here have static
  // storage.
  const HighHalf& high_;
};

// Folds ASCII capitals in `a` alone, so `b` must be lower case already: "CP1252" matches "cp1252",
// but not the other way round.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
    if (x != b[i]) return false;
  }
  return true;
}

}  // namespace

bool IsValidUtf8(std::string_view text) { return text::IsValid(text); }

void AppendCodePoint(char32_t c, std::string& out) { text::Append(c, out); }

void AppendCleanUtf8(std::string_view bytes, std::string& out) {
  while (!bytes.empty()) {
    text::Decoded d = text::DecodeFirst(bytes);
    // A length of 0 would leave `bytes` unchanged and the loop endless; one byte is replaced and
    // skipped instead.
    if (d.length == 0) d = {kReplacement, 1};
    if (d.codePoint == '\t') {
      out.push_back(' ');
    } else if (!text::IsLeftOut(d.codePoint)) {
      AppendCodePoint(d.codePoint, out);
    }
    bytes.remove_prefix(d.length);
  }
}

// Null for a name not in the list, so the caller must check the result.
std::unique_ptr<Transcoder> BuiltInTranscoder(std::string_view encodingName) {
  const struct {
    std::string_view name;
    const HighHalf& table;
  } kNames[] = {
      {"windows-1252", kWindows1252}, {"cp1252", kWindows1252},
      {"windows-1251", kWindows1251}, {"cp1251", kWindows1251},
      {"iso-8859-1", kLatin1},        {"latin1", kLatin1},
  };
  for (const auto& entry : kNames) {
    if (SameName(encodingName, entry.name)) return std::make_unique<TableTranscoder>(entry.table);
  }
  return nullptr;
}

}  // namespace verslab::timed
