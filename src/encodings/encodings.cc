/*
 * Turns bytes of the listed encodings into code points or clean UTF-8, and finds an encoding from
 * the label somebody wrote for it. Each decoder is a function that reads one code from the start
 * of the remaining bytes and says how many bytes it took; WithDecoderOf() picks the decoder, and
 * ForEachCode() walks the text with it, passing each character on with a flag for undecodable
 * input. Counting, validating and converting are small callbacks on that walk. CleanDecoder goes
 * around it for single-byte encodings, with a table of ready UTF-8 per byte. Shared state is a few
 * static tables, each filled once at first use and only read afterwards.
 */
#include "encodings/encodings.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "encodings/tables.h"
#include "text/clean.h"
#include "text/utf8.h"

namespace verslab::encodings {

namespace {

using namespace std::string_view_literals;

// The WHATWG labels, where that standard does not fold one encoding into
// another (ISO-8859-1 and -9 and TIS-620 stay tables of their own), and the
// spellings tools and Windows use.
constexpr std::string_view kUtf8Labels[] = {"utf-8"sv, "utf8"sv, "unicode-1-1-utf-8"sv, "unicode11utf8"sv,
                                            "unicode20utf8"sv, "x-unicode20utf8"sv, "cp65001"sv};
// A bare "utf-16" means little-endian here, but a byte-order mark at the start of the bytes still
// overrules it in ForEachCode().
constexpr std::string_view kUtf16LeLabels[] = {"utf-16le"sv, "utf-16"sv,          "unicode"sv, "unicodefeff"sv,
                                               "ucs-2"sv,    "iso-10646-ucs-2"sv, "csunicode"sv};
constexpr std::string_view kUtf16BeLabels[] = {"utf-16be"sv, "unicodefffe"sv};
constexpr std::string_view k1250Labels[] = {"windows-1250"sv, "cp1250"sv, "x-cp1250"sv};
constexpr std::string_view k1251Labels[] = {"windows-1251"sv, "cp1251"sv, "x-cp1251"sv};
// Both ASCII labels lead here because bytes below 0x80 read the same, and stray higher bytes still
// get a character where the table has one.
constexpr std::string_view k1252Labels[] = {"windows-1252"sv, "cp1252"sv, "x-cp1252"sv, "ascii"sv, "us-ascii"sv,
                                            "ansi_x3.4-1968"sv};
constexpr std::string_view k1253Labels[] = {"windows-1253"sv, "cp1253"sv, "x-cp1253"sv};
constexpr std::string_view k1254Labels[] = {"windows-1254"sv, "cp1254"sv, "x-cp1254"sv};
constexpr std::string_view k1255Labels[] = {"windows-1255"sv, "cp1255"sv, "x-cp1255"sv};
constexpr std::string_view k1256Labels[] = {"windows-1256"sv, "cp1256"sv, "x-cp1256"sv};
constexpr std::string_view k1257Labels[] = {"windows-1257"sv, "cp1257"sv, "x-cp1257"sv};
constexpr std::string_view k1258Labels[] = {"windows-1258"sv, "cp1258"sv, "x-cp1258"sv};
constexpr std::string_view kLatin1Labels[] = {"iso-8859-1"sv, "iso8859-1"sv,  "iso_8859-1"sv,      "iso_8859-1:1987"sv,
                                              "latin1"sv,     "l1"sv,         "csisolatin1"sv,     "iso-ir-100"sv,
                                              "cp819"sv,      "ibm819"sv};
constexpr std::string_view kLatin2Labels[] = {"iso-8859-2"sv, "iso8859-2"sv,   "iso_8859-2"sv, "iso_8859-2:1987"sv,
                                              "latin2"sv,     "l2"sv,          "csisolatin2"sv, "iso-ir-101"sv};
constexpr std::string_view kCyrillicLabels[] = {"iso-8859-5"sv, "iso8859-5"sv,  "iso_8859-5"sv,
                                                "iso_8859-5:1988"sv, "cyrillic"sv, "csisolatincyrillic"sv,
                                                "iso-ir-144"sv};
constexpr std::string_view kGreekLabels[] = {"iso-8859-7"sv,      "iso8859-7"sv,  "iso_8859-7"sv,   "iso_8859-7:1987"sv,
                                             "greek"sv,           "greek8"sv,     "csisolatingreek"sv, "ecma-118"sv,
                                             "elot_928"sv,        "iso-ir-126"sv, "sun_eu_greek"sv};
constexpr std::string_view kLatin5Labels[] = {"iso-8859-9"sv, "iso8859-9"sv,  "iso_8859-9"sv, "iso_8859-9:1989"sv,
                                              "latin5"sv,     "l5"sv,         "csisolatin5"sv, "iso-ir-148"sv};
constexpr std::string_view kLatin7Labels[] = {"iso-8859-13"sv, "iso8859-13"sv, "latin7"sv, "l7"sv};
constexpr std::string_view kLatin9Labels[] = {"iso-8859-15"sv, "iso8859-15"sv, "iso_8859-15"sv,
                                              "latin9"sv,      "l9"sv,         "csisolatin9"sv, "latin-9"sv};
constexpr std::string_view kKoi8RLabels[] = {"koi8-r"sv, "koi8_r"sv, "koi8"sv, "koi"sv, "cskoi8r"sv};
constexpr std::string_view kKoi8ULabels[] = {"koi8-u"sv, "koi8-ru"sv};
constexpr std::string_view k866Labels[] = {"ibm866"sv, "cp866"sv, "866"sv, "csibm866"sv, "dos-866"sv};
constexpr std::string_view k437Labels[] = {"cp437"sv, "ibm437"sv, "437"sv, "cspc8codepage437"sv, "dos-437"sv};
constexpr std::string_view k850Labels[] = {"cp850"sv, "ibm850"sv, "850"sv, "cspc850multilingual"sv, "dos-850"sv};
constexpr std::string_view kTis620Labels[] = {"tis-620"sv, "tis620"sv};
constexpr std::string_view k874Labels[] = {"windows-874"sv, "cp874"sv,      "dos-874"sv,
                                           "iso-8859-11"sv, "iso8859-11"sv, "x-cp874"sv};
constexpr std::string_view kShiftJisLabels[] = {"shift_jis"sv, "shift-jis"sv,   "sjis"sv,     "cp932"sv,
                                                "ms932"sv,     "windows-31j"sv, "ms_kanji"sv, "csshiftjis"sv,
                                                "x-sjis"sv,    "windows-932"sv};
constexpr std::string_view kEucJpLabels[] = {"euc-jp"sv, "eucjp"sv, "x-euc-jp"sv, "ujis"sv, "cseucpkdfmtjapanese"sv};
// The GB2312 names land on GBK, which contains that set, and WithDecoderOf() reads both with the
// still larger gb18030 decoder.
constexpr std::string_view kGbkLabels[] = {"gbk"sv,      "gb2312"sv,     "gb_2312"sv,    "gb_2312-80"sv,
                                           "cp936"sv,    "ms936"sv,      "windows-936"sv, "x-gbk"sv,
                                           "euc-cn"sv,   "chinese"sv,    "csgb2312"sv,   "csiso58gb231280"sv,
                                           "iso-ir-58"sv};
constexpr std::string_view kGb18030Labels[] = {"gb18030"sv, "gb-18030"sv};
constexpr std::string_view kBig5Labels[] = {"big5"sv, "big-5"sv, "cp950"sv, "cn-big5"sv, "csbig5"sv, "x-x-big5"sv,
                                            "big5-hkscs"sv};
constexpr std::string_view kEucKrLabels[] = {"euc-kr"sv,     "euckr"sv,           "cseuckr"sv,
                                             "korean"sv,     "ks_c_5601-1987"sv,  "ks_c_5601-1989"sv,
                                             "ksc5601"sv,    "ksc_5601"sv,        "csksc56011987"sv,
                                             "iso-ir-149"sv};
constexpr std::string_view kCp949Labels[] = {"cp949"sv, "windows-949"sv, "uhc"sv, "ms949"sv};

// The rows must stand in the order of the Encoding enumerators, since InfoOf() uses the
// enumerator's value as an index. Order also settles ties: EncodingNamed() and ClosestLabel() keep
// the first row that fits.
constexpr EncodingInfo kEncodings[] = {
    {Encoding::kUtf8, "UTF-8", Script::kUnicode, kUtf8Labels},
    {Encoding::kUtf16Le, "UTF-16LE", Script::kUnicode, kUtf16LeLabels},
    {Encoding::kUtf16Be, "UTF-16BE", Script::kUnicode, kUtf16BeLabels},
    {Encoding::kWindows1250, "windows-1250", Script::kLatin, k1250Labels},
    {Encoding::kWindows1251, "windows-1251", Script::kCyrillic, k1251Labels},
    {Encoding::kWindows1252, "windows-1252", Script::kLatin, k1252Labels},
    {Encoding::kWindows1253, "windows-1253", Script::kGreek, k1253Labels},
    {Encoding::kWindows1254, "windows-1254", Script::kLatin, k1254Labels},
    {Encoding::kWindows1255, "windows-1255", Script::kHebrew, k1255Labels},
    {Encoding::kWindows1256, "windows-1256", Script::kArabic, k1256Labels},
    {Encoding::kWindows1257, "windows-1257", Script::kLatin, k1257Labels},
    {Encoding::kWindows1258, "windows-1258", Script::kLatin, k1258Labels},
    {Encoding::kIso8859_1, "ISO-8859-1", Script::kLatin, kLatin1Labels},
    {Encoding::kIso8859_2, "ISO-8859-2", Script::kLatin, kLatin2Labels},
    {Encoding::kIso8859_5, "ISO-8859-5", Script::kCyrillic, kCyrillicLabels},
    {Encoding::kIso8859_7, "ISO-8859-7", Script::kGreek, kGreekLabels},
    {Encoding::kIso8859_9, "ISO-8859-9", Script::kLatin, kLatin5Labels},
    {Encoding::kIso8859_13, "ISO-8859-13", Script::kLatin, kLatin7Labels},
    {Encoding::kIso8859_15, "ISO-8859-15", Script::kLatin, kLatin9Labels},
    {Encoding::kKoi8R, "KOI8-R", Script::kCyrillic, kKoi8RLabels},
    {Encoding::kKoi8U, "KOI8-U", Script::kCyrillic, kKoi8ULabels},
    {Encoding::kCp866, "IBM866", Script::kCyrillic, k866Labels},
    {Encoding::kCp437, "CP437", Script::kLatin, k437Labels},
    {Encoding::kCp850, "CP850", Script::kLatin, k850Labels},
    {Encoding::kTis620, "TIS-620", Script::kThai, kTis620Labels},
    {Encoding::kWindows874, "windows-874", Script::kThai, k874Labels},
    {Encoding::kShiftJis, "Shift_JIS", Script::kJapanese, kShiftJisLabels},
    {Encoding::kEucJp, "EUC-JP", Script::kJapanese, kEucJpLabels},
    {Encoding::kGbk, "GBK", Script::kChinese, kGbkLabels},
    {Encoding::kGb18030, "gb18030", Script::kChinese, kGb18030Labels},
    {Encoding::kBig5, "Big5", Script::kChinese, kBig5Labels},
    {Encoding::kEucKr, "EUC-KR", Script::kKorean, kEucKrLabels},
    {Encoding::kCp949, "CP949", Script::kKorean, kCp949Labels},
};

// Doubles as the decoders' failure signal: ForEachCode() takes a code with this value for
// undecodable, save the one UTF-8 case it checks for.
constexpr char32_t kReplacement = 0xFFFD;

// Touches ASCII letters only and ignores the locale, so label matching cannot differ between
// hosts.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// A label's letters and digits alone, lower case: "Shift-JIS", "shift_jis"
// and "SHIFTJIS" are one spelling.
std::string Squashed(std::string_view label) {
  // Whatever is not an ASCII letter or digit drops out, so a label of punctuation alone becomes
  // empty; EncodingNamed() has to check for that.
  std::string out;
  for (const char c : label) {
    const char l = Lower(c);
    if ((l >= 'a' && l <= 'z') || (l >= '0' && l <= '9')) out.push_back(l);
  }
  return out;
}

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The sizes are compared first because this form of std::equal reads as many characters of `b` as
// `a` has.
bool SameLabel(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return Lower(x) == Lower(y);
         });
}

// Levenshtein distance kept in a single row: after round i, row[j] is the number of edits between
// the first i characters of `a` and the first j of `b`. "koi9" against "koi8" gives 1, and an
// empty string gives the other one's length.
std::size_t EditDistance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    // The previous round's value at j - 1, saved because row[j - 1] has already been overwritten
    // by the time row[j] needs it.
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// One decoded code: its code point and how many bytes it took.
struct Code {
  // kReplacement where the bytes did not decode.
  char32_t codePoint;
  // The walk advances by this much, so a failing decoder also decides here how many bytes are
  // given up.
  std::size_t length;
};

// The cast matters where char is signed: without it 0x80 and above would be negative and fail the
// range tests. There is no bounds check, so callers test the size first.
std::uint8_t At(std::string_view bytes, std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); }

Code Utf8Code(std::string_view text) {
  const text::Decoded d = text::DecodeReplacing(text);
  return {d.codePoint, d.length};
}

// Tries the readings in order: ASCII, a byte that is a character by itself, then a lead with its
// trail. `bytes` must not be empty.
Code DoubleByteCode(const tables::DoubleByte& table, std::string_view bytes) {
  const std::uint8_t lead = At(bytes, 0);
  if (lead < 0x80) return {lead, 1};
  // Has to come before the lead test: in Shift_JIS the half-width katakana bytes lie between two
  // ranges of lead bytes, so the range alone would take them for leads.
  if (const char16_t single = table.single[lead - 0x80]; single != 0) return {single, 1};
  // A lead that is the last byte fails by itself, without reading past the end.
  if (lead < table.leadLow || lead > table.leadHigh || bytes.size() < 2) return {kReplacement, 1};
  const std::uint8_t trail = At(bytes, 1);
  // A byte that cannot trail is not taken with the lead: an ASCII mark after
  // a broken lead stays a mark.
  const std::size_t taken = trail >= 0x80 ? 2 : 1;
  if (trail < table.trailLow || trail > table.trailHigh) return {kReplacement, taken};
  // The cells lie row after row, one row per lead. With trails from 0x40 to 0xFE a row has 191
  // cells, so the second lead with trail 0x41 is cell 191 + 1 = 192.
  const std::uint32_t at = static_cast<std::uint32_t>(lead - table.leadLow) * (table.trailHigh - table.trailLow + 1u) +
                           (trail - table.trailLow);
  const char16_t cell = table.cells[at];
  if (cell == 0) return {kReplacement, taken};
  // A cell has 16 bits, so 0xFFFE, which is no character, sends the lookup to the `wide` list,
  // searched by the same cell index.
  if (cell == 0xFFFE) {
    for (unsigned i = 0; i < table.wideCount; ++i) {
      if (table.wide[i].at == at) return {table.wide[i].codePoint, 2};
    }
    return {kReplacement, 2};
  }
  return {cell, 2};
}

// EUC-JP has two prefixes of its own before the ordinary pairs: 0x8E for half-width katakana, and
// 0x8F for a three-byte code from the supplementary set. A prefix whose followers do not fit falls
// through to the pair table, which settles how much is taken.
Code EucJpCode(std::string_view bytes) {
  const std::uint8_t lead = At(bytes, 0);
  if (lead == 0x8E && bytes.size() >= 2 && At(bytes, 1) >= 0xA1 && At(bytes, 1) <= 0xDF) {
    // The katakana run in parallel with the bytes: 8E B1 gives 0xFF61 + 0x10 = U+FF71.
    return {static_cast<char32_t>(0xFF61 + At(bytes, 1) - 0xA1), 2};
  }
  if (lead == 0x8F && bytes.size() >= 3 && At(bytes, 1) >= 0xA1 && At(bytes, 1) <= 0xFE && At(bytes, 2) >= 0xA1 &&
      At(bytes, 2) <= 0xFE) {
    // The supplement is a grid of 94 by 94 counted from 0xA1: 8F A2 AF is cell 1 * 94 + 14 = 108.
    const char16_t c = tables::kEucJpSupplement[(At(bytes, 1) - 0xA1) * 94 + At(bytes, 2) - 0xA1];
    return {c == 0 ? kReplacement : c, 3};
  }
  return DoubleByteCode(tables::kEucJp, bytes);
}

// Reads GBK as well as gb18030. A digit as second byte marks a four-byte code, since two-byte
// codes have trails from 0x40 up; everything else goes to the pair table.
Code Gb18030Code(std::string_view bytes) {
  const std::uint8_t lead = At(bytes, 0);
  if (lead == 0x80) return {0x20AC, 1};  // what Windows' code page 936 has there
  if (lead >= 0x81 && lead <= 0xFE && bytes.size() >= 4 && At(bytes, 1) >= 0x30 && At(bytes, 1) <= 0x39) {
    const std::uint8_t b3 = At(bytes, 2), b4 = At(bytes, 3);
    // Only the lead is given up, so the digit after it is read again as a character of its own.
    if (b3 < 0x81 || b3 > 0xFE || b4 < 0x30 || b4 > 0x39) return {kReplacement, 1};
    // The four bytes are digits of a mixed-base number, with 10, 126 and 10 values after the lead.
    // 81 30 81 30 is 0, and 90 30 81 30 is 15 * 10 * 126 * 10 = 189000.
    const std::uint32_t linear = (((lead - 0x81u) * 10 + (At(bytes, 1) - 0x30u)) * 126 + (b3 - 0x81u)) * 10 + (b4 - 0x30u);
    constexpr std::uint32_t kSupplementary = 189000;  // 90 30 81 30
    if (linear >= kSupplementary) {
      // From there on code points follow one another without gaps: E3 32 9A 35 is 1237575, less
      // 189000 is 0xFFFFF, which gives U+10FFFF. Larger numbers are beyond Unicode and are
      // replaced.
      const std::uint32_t c = 0x10000 + linear - kSupplementary;
      return {c <= 0x10FFFF ? c : kReplacement, 4};
    }
    const tables::FourByteRun* runs = tables::kGb18030Runs;
    const tables::FourByteRun* end = runs + tables::kGb18030RunCount;
    // Finds the first run that starts after `linear`; the one before it is the only run that can
    // hold it. The runs must therefore be sorted by `first`.
    const auto* run = std::upper_bound(runs, end, linear,
                                       [](std::uint32_t l, const tables::FourByteRun& r) { return l < r.first; });
    if (run != runs) {
      --run;
      // The runs leave gaps, so starting before `linear` is not enough; a number in a gap is
      // undecodable, though well formed, and takes all four bytes.
      if (linear < run->first + run->length) return {static_cast<char32_t>(run->codePoint + (linear - run->first)), 4};
    }
    return {kReplacement, 4};
  }
  return DoubleByteCode(tables::kGb18030, bytes);
}

// Reads one unit, or two where they form a surrogate pair. An odd byte at the end comes out as one
// replacement.
Code Utf16Code(std::string_view bytes, bool bigEndian) {
  const auto unit = [&](std::size_t i) -> char32_t {
    return bigEndian ? (At(bytes, i) << 8 | At(bytes, i + 1)) : (At(bytes, i + 1) << 8 | At(bytes, i));
  };
  if (bytes.size() < 2) return {kReplacement, bytes.size()};
  const char32_t first = unit(0);
  if (first < 0xD800 || first > 0xDFFF) return {first, 2};
  // A low surrogate without a high one before it, or a high one with no whole unit left after it.
  if (first >= 0xDC00 || bytes.size() < 4) return {kReplacement, 2};
  const char32_t second = unit(2);
  // Only the high surrogate is consumed, so the unit after it is read on its own next time.
  if (second < 0xDC00 || second > 0xDFFF) return {kReplacement, 2};
  // Each surrogate carries ten bits: D83D DE00 is 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
  return {0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00), 4};
}

// Null also serves as the answer to "is this not a single-byte encoding?" for WithDecoderOf(),
// ByteCharacters() and CleanFormsOf(). An encoding missing from both this switch and the one in
// WithDecoderOf() would be read as UTF-8.
const tables::HighHalf* SingleByteTable(Encoding encoding) {
  switch (encoding) {
    case Encoding::kWindows1250: return &tables::kWindows1250;
    case Encoding::kWindows1251: return &tables::kWindows1251;
    case Encoding::kWindows1252: return &tables::kWindows1252;
    case Encoding::kWindows1253: return &tables::kWindows1253;
    case Encoding::kWindows1254: return &tables::kWindows1254;
    case Encoding::kWindows1255: return &tables::kWindows1255;
    case Encoding::kWindows1256: return &tables::kWindows1256;
    case Encoding::kWindows1257: return &tables::kWindows1257;
    case Encoding::kWindows1258: return &tables::kWindows1258;
    case Encoding::kIso8859_1: return &tables::kIso8859_1;
    case Encoding::kIso8859_2: return &tables::kIso8859_2;
    case Encoding::kIso8859_5: return &tables::kIso8859_5;
    case Encoding::kIso8859_7: return &tables::kIso8859_7;
    case Encoding::kIso8859_9: return &tables::kIso8859_9;
    case Encoding::kIso8859_13: return &tables::kIso8859_13;
    case Encoding::kIso8859_15: return &tables::kIso8859_15;
    case Encoding::kKoi8R: return &tables::kKoi8R;
    case Encoding::kKoi8U: return &tables::kKoi8U;
    case Encoding::kCp866: return &tables::kCp866;
    case Encoding::kCp437: return &tables::kCp437;
    case Encoding::kCp850: return &tables::kCp850;
    case Encoding::kTis620: return &tables::kTis620;
    case Encoding::kWindows874: return &tables::kWindows874;
    default: return nullptr;
  }
}

Code SingleByteCode(const tables::HighHalf& high, std::string_view bytes) {
  const std::uint8_t b = At(bytes, 0);
  if (b < 0x80) return {b, 1};
  const char16_t c = high[b - 0x80];
  // A zero cell is a byte the encoding leaves undefined.
  return {c == 0 ? kReplacement : c, 1};
}

// Calls `with(next)`, `next` the function made for `encoding` that decodes
// the code at the start of `bytes` (never empty).
template <typename With>
decltype(auto) WithDecoderOf(Encoding encoding, With&& with) {
  // `with` is instantiated anew for each decoder type, so it must accept any callable and return
  // the same type for all of them.
  if (const tables::HighHalf* high = SingleByteTable(encoding)) {
    return with([high](std::string_view bytes) { return SingleByteCode(*high, bytes); });
  }
  const tables::DoubleByte* table = nullptr;
  switch (encoding) {
    case Encoding::kUtf16Le:
    case Encoding::kUtf16Be:
      return with([big = encoding == Encoding::kUtf16Be](std::string_view bytes) { return Utf16Code(bytes, big); });
    case Encoding::kEucJp: return with(EucJpCode);
    case Encoding::kGbk:
    case Encoding::kGb18030: return with(Gb18030Code);
    case Encoding::kShiftJis: table = &tables::kShiftJis; break;
    case Encoding::kBig5: table = &tables::kBig5; break;
    case Encoding::kEucKr:
    // EUC-KR is read with the table of CP949, which extends it, so text labelled with the narrower
    // name still decodes when it uses the added syllables.
    case Encoding::kCp949: table = &tables::kCp949; break;
    default:
      return with([](std::string_view bytes) {
        const std::uint8_t b = At(bytes, 0);
        return b < 0x80 ? Code{b, 1} : Utf8Code(bytes);
      });
  }
  return with([table](std::string_view bytes) { return DoubleByteCode(*table, bytes); });
}

// A loop over the codes made for each decoder inlines it. The page is built
// for size, by a compiler told to inline no function: there one loop serves
// every decoder, called for each code.
template <typename With>
void WithDecoder(Encoding encoding, With&& with) {
#ifdef __EMSCRIPTEN__
  with([encoding](std::string_view bytes) { return WithDecoderOf(encoding, [&](auto next) { return next(bytes); }); });
#else
  WithDecoderOf(encoding, with);
#endif
}

// Each letter's run of the compositions, found by the letter below U+0200
// (where all of them are): a Vietnamese song asks at every toned letter.
class CompositionRuns {
 public:
  static constexpr char32_t kLetters = 0x200;
  static const CompositionRuns& Get() {
    // A function-local static is initialized once even when several threads arrive together.
    static const CompositionRuns runs;
    return runs;
  }
  // The run of `letter`, below kLetters.
  std::span<const tables::Composition> Of(char32_t letter) const {
    // A letter without compositions has a zero count and gives an empty span, so callers need no
    // separate test.
    return {tables::kWindows1258Compositions + runs_[letter].begin, runs_[letter].count};
  }

 private:
  [[gnu::noinline]] CompositionRuns() {
    const tables::Composition* const table = tables::kWindows1258Compositions;
    // Relies on the table keeping the entries of a letter side by side. If it began with two
    // entries for one letter and one for the next, the runs would be {0, 2} and {2, 1}; `i` jumps
    // straight to the end of each run.
    for (std::size_t i = 0, end = 0; i < tables::kWindows1258CompositionCount; i = end) {
      for (end = i + 1; end < tables::kWindows1258CompositionCount && table[end].letter == table[i].letter;) ++end;
      if (table[i].letter < kLetters) {
        runs_[table[i].letter] = {static_cast<std::uint16_t>(i), static_cast<std::uint16_t>(end - i)};
      }
    }
  }
  struct Run {
    std::uint16_t begin = 0, count = 0;
  };
  // Zeroed here because the constructor writes only the letters that occur in the table.
  std::array<Run, kLetters> runs_{};
};

// The character a Windows-1258 letter and the tone mark after it compose,
// or 0: the words come out composed, as Unicode text is (NFC).
char32_t Composed(char32_t letter, char32_t mark) {
  // Rejects early whatever cannot compose; U+0300 to U+036F is Unicode's block of combining marks.
  if (letter > 0xFFFF || mark < 0x300 || mark > 0x36F) return 0;
  // The usual way: "a" with U+0301 gives U+00E1, and U+00EA with the same mark gives U+1EBF, by a
  // short scan of the letter's own run.
  if (letter < CompositionRuns::kLetters) {
    for (const tables::Composition& c : CompositionRuns::Get().Of(letter)) {
      if (c.mark == mark) return c.composed;
    }
    return 0;
  }
  const tables::Composition* begin = tables::kWindows1258Compositions;
  const tables::Composition* end = begin + tables::kWindows1258CompositionCount;
  // Letters from kLetters up get a binary search, which needs the table sorted by letter and then
  // by mark. lower_bound may stop at a neighbour, hence the equality test after it.
  const auto* found = std::lower_bound(begin, end, std::pair<char32_t, char32_t>(letter, mark),
                                       [](const tables::Composition& c, const std::pair<char32_t, char32_t>& key) {
                                         return c.letter != key.first ? c.letter < key.first : c.mark < key.second;
                                       });
  if (found == end || found->letter != letter || found->mark != mark) return 0;
  return found->composed;
}

// Windows-1258's bytes that are tone marks: only before one can a letter
// compose.
const std::array<bool, 256>& ToneMarkBytes() {
  // Has 256 places, with the ASCII half false, so that a byte can index it directly without a
  // range test.
  static const std::array<bool, 256> marks = [] {
    std::array<bool, 256> is{};
    for (std::size_t b = 0x80; b < 256; ++b) {
      const char32_t c = tables::kWindows1258[b - 0x80];
      is[b] = c >= 0x300 && c <= 0x36F;
    }
    return is;
  }();
  return marks;
}

// `code`, read at the start of Windows-1258's `rest` by `next`, with the
// tone mark after it where the two compose; `toneMarks`: ToneMarkBytes().
template <typename Next>
Code WithToneMark(Code code, std::string_view rest, const std::array<bool, 256>& toneMarks, Next&& next) {
  // The byte table is asked first because it is cheap and mostly says no. A mark that does not
  // compose stays unread, and the walk gives it as a character of its own.
  if (code.length < rest.size() && toneMarks[At(rest, code.length)]) {
    const Code mark = next(rest.substr(code.length));
    if (const char32_t composed = Composed(code.codePoint, mark.codePoint)) return {composed, code.length + mark.length};
  }
  return code;
}

// Calls `each(codePoint, undecodable)` for every code of `bytes`, until it
// returns false if it returns a bool.
template <typename Each>
void ForEachCode(Encoding encoding, std::string_view bytes, Each&& each) {
  // A byte-order mark at the start says which UTF-16 it is.
  if ((encoding == Encoding::kUtf16Le || encoding == Encoding::kUtf16Be) && bytes.size() >= 2) {
    // The mark overrules the byte order the caller asked for: FF FE read as UTF-16BE switches to
    // little-endian. It is removed and never reaches `each`.
    if (At(bytes, 0) == 0xFF && At(bytes, 1) == 0xFE) {
      encoding = Encoding::kUtf16Le;
      bytes.remove_prefix(2);
    } else if (At(bytes, 0) == 0xFE && At(bytes, 1) == 0xFF) {
      encoding = Encoding::kUtf16Be;
      bytes.remove_prefix(2);
    }
  }
  // Whether to go on: `each` may not say.
  const auto give = [&](char32_t c, bool bad) {
    // Decided at compile time from the callback's return type. Only an exact bool can stop the
    // walk; any other result is ignored.
    if constexpr (std::is_same_v<decltype(each(c, bad)), bool>) {
      return each(c, bad);
    } else {
      each(c, bad);
      return true;
    }
  };
  // An ASCII byte is its character but in UTF-16, and in Windows-1258 but
  // where a tone mark follows it.
  const bool utf16 = encoding == Encoding::kUtf16Le || encoding == Encoding::kUtf16Be;
  const bool marks = encoding == Encoding::kWindows1258;
  // Fetched once before the loop, and only for Windows-1258, so other encodings never build the
  // table.
  const std::array<bool, 256>* const toneMarks = marks ? &ToneMarkBytes() : nullptr;
  WithDecoder(encoding, [&](auto next) {
    std::size_t at = 0;
    while (at < bytes.size()) {
      // The short way past the decoder. In Windows-1258 it is taken only if the next byte is ASCII
      // too or there is none, since a higher byte might be a tone mark to compose with.
      if (const std::uint8_t b = At(bytes, at);
          b < 0x80 && !utf16 && (!marks || at + 1 == bytes.size() || At(bytes, at + 1) < 0x80)) {
        // Leaves the lambda, and with it the whole walk.
        if (!give(b, false)) return;
        ++at;
        continue;
      }
      const std::string_view rest = bytes.substr(at);
      Code code = next(rest);
      bool bad = code.codePoint == kReplacement;
      // Guards the loop: a length of 0 would never advance, and one beyond the end would overrun
      // `rest`. Either way the remainder counts as consumed.
      if (code.length == 0 || code.length > rest.size()) code.length = rest.size();
      // U+FFFD written in the file is a character, not an error.
      if (bad && encoding == Encoding::kUtf8 && code.length == 3 && rest.substr(0, 3) == "\xEF\xBF\xBD") bad = false;
      if (marks) code = WithToneMark(code, rest, *toneMarks, next);
      if (!give(code.codePoint, bad)) return;
      at += code.length;
    }
  });
}

}  // namespace

std::span<const EncodingInfo> AllEncodings() { return kEncodings; }

// Not range-checked: `encoding` must be one of the enumerators that have a row.
const EncodingInfo& InfoOf(Encoding encoding) { return kEncodings[static_cast<std::size_t>(encoding)]; }

// Goes through all encodings twice, first for the exact spelling without regard to case, then for
// letters and digits alone, so a loose match never beats an exact one further down. " Windows 1252
// " fails the first pass and is found as "windows1252" in the second. `found` is left untouched
// when the answer is false.
bool EncodingNamed(std::string_view label, Encoding& found) {
  label = Trimmed(label);
  if (label.empty()) return false;
  for (const EncodingInfo& info : kEncodings) {
    if (SameLabel(label, info.name) ||
        std::any_of(info.labels.begin(), info.labels.end(), [&](std::string_view l) { return SameLabel(label, l); })) {
      found = info.encoding;
      return true;
    }
  }
  const std::string squashed = Squashed(label);
  if (squashed.empty()) return false;
  for (const EncodingInfo& info : kEncodings) {
    if (Squashed(info.name) == squashed ||
        std::any_of(info.labels.begin(), info.labels.end(), [&](std::string_view l) { return Squashed(l) == squashed; })) {
      found = info.encoding;
      return true;
    }
  }
  return false;
}

// Compares squashed forms, so punctuation and case cost nothing. The result points into the static
// labels and stays valid; it is empty when nothing is near enough.
std::string_view ClosestLabel(std::string_view label) {
  const std::string wanted = Squashed(label);
  std::string_view best = kEncodings[0].name;
  std::size_t bestDistance = static_cast<std::size_t>(-1);
  const auto consider = [&](std::string_view candidate) {
    const std::size_t d = EditDistance(wanted, Squashed(candidate));
    // Strictly less, so among equally near labels the earliest in the table is kept.
    if (d < bestDistance) {
      bestDistance = d;
      best = candidate;
    }
  };
  for (const EncodingInfo& info : kEncodings) {
    consider(info.name);
    for (const std::string_view l : info.labels) consider(l);
  }
  // Allows two edits for short labels and a third of the length for longer ones: "windws1252" has
  // 10 characters, so up to 3, and is 1 away from "windows1252".
  if (bestDistance > std::max<std::size_t>(2, wanted.size() / 3)) return {};
  return best;
}

void AppendCodePoint(char32_t c, std::string& out) { text::Append(c, out); }

// Appends without cleaning: control characters stay, and undecodable bytes come out as U+FFFD.
void DecodeAppend(Encoding encoding, std::string_view bytes, std::string& out) {
  for (const char32_t c : CodePointsOf(encoding, bytes)) AppendCodePoint(c, out);
}

// Gives up once the count passes `enough`, so the result is exact up to `enough` and otherwise
// enough + 1, meaning "more than that".
std::size_t CountUndecodable(Encoding encoding, std::string_view bytes, std::size_t enough) {
  std::size_t count = 0;
  ForEachCode(encoding, bytes, [&](char32_t, bool bad) {
    count += bad ? 1 : 0;
    return count <= enough;
  });
  return count;
}

// With a limit of 0 the walk ends at the first undecodable code. Empty input decodes whole.
bool DecodesWhole(Encoding encoding, std::string_view bytes) { return CountUndecodable(encoding, bytes, 0) == 0; }

// Entry i belongs to byte 0x80 + i, and undefined bytes are U+FFFD. Encodings with longer codes
// have no such table and give nullopt.
std::optional<std::array<char32_t, 128>> ByteCharacters(Encoding encoding) {
  const tables::HighHalf* high = SingleByteTable(encoding);
  if (high == nullptr) return std::nullopt;
  std::array<char32_t, 128> characters;
  for (std::size_t i = 0; i < characters.size(); ++i) characters[i] = (*high)[i] == 0 ? kReplacement : (*high)[i];
  return characters;
}

namespace {

template <typename Text>
Text CodePointsIn(Encoding encoding, std::string_view bytes, std::size_t enough, std::size_t& undecodable) {
  using Unit = typename Text::value_type;
  // Written in place: every code takes a byte at least.
  Text out(bytes.size(), Unit{0});
  Unit* at = out.data();
  undecodable = 0;
  // In 16-bit text a character above U+FFFF becomes U+FFFD without being counted as undecodable,
  // which keeps one unit per code. The code that passes the limit is still written before the walk
  // stops.
  ForEachCode(encoding, bytes, [&](char32_t c, bool bad) {
    *at++ = sizeof(Unit) < 4 && c > 0xFFFF ? Unit{0xFFFD} : static_cast<Unit>(c);
    undecodable += bad ? 1 : 0;
    return undecodable <= enough;
  });
  // Cuts the text to what was written; six bytes of UTF-8 holding two kana leave two units.
  out.resize(static_cast<std::size_t>(at - out.data()));
  return out;
}

}  // namespace

// `undecodable` is reset, not added to. Once it exceeds `enough` the text returned is only the
// part read so far.
std::u32string CodePointsOf(Encoding encoding, std::string_view bytes, std::size_t enough,
                            std::size_t& undecodable) {
  return CodePointsIn<std::u32string>(encoding, bytes, enough, undecodable);
}

std::u16string BmpCodePointsOf(Encoding encoding, std::string_view bytes) {
  std::size_t undecodable = 0;
  // The largest std::size_t as the limit means the walk never stops early.
  return CodePointsIn<std::u16string>(encoding, bytes, static_cast<std::size_t>(-1), undecodable);
}

std::u32string CodePointsOf(Encoding encoding, std::string_view bytes) {
  std::size_t undecodable = 0;
  return CodePointsOf(encoding, bytes, static_cast<std::size_t>(-1), undecodable);
}

// U+FFFD properly encoded in the text does not make it invalid, thanks to the exception in
// ForEachCode().
bool IsValidUtf8(std::string_view text) { return DecodesWhole(Encoding::kUtf8, text); }

bool IsLeftOut(char32_t c) { return text::IsLeftOut(c); }

namespace {

// A byte's clean form in a single-byte encoding: its UTF-8, or nothing for
// what clean words leave out.
struct CleanForm {
  // Three bytes are enough because the tables hold 16-bit values, and UTF-8 needs four only above
  // U+FFFF.
  char bytes[3];
  // Zero for a character that is left out; Append() then simply does not move on.
  std::uint8_t length;
};
using CleanForms = std::array<CleanForm, 256>;

}  // namespace

struct CleanDecoder::Forms {
  CleanForms of;
  // Windows-1258: a letter before a tone mark may compose with it. No
  // initializer: a static table of these is then cleared by the loader, not
  // written whole at its first use.
  bool composing;
};
// Stops the build if someone gives a member an initializer, which would undo what the comment on
// `composing` relies on.
static_assert(std::is_trivially_default_constructible_v<CleanDecoder::Forms>);

namespace {

// Puts `c` at `at` as clean words hold it, and moves `at` past it (four
// bytes at most): a tab as a blank, what they leave out not at all, and CR
// and LF only where they are kept.
void PutClean(char32_t c, bool keepLineEnds, char*& at) {
  // Printable ASCII is by far the commonest case here and skips the lookup in IsLeftOut().
  if (c >= 0x20 && c < 0x7F) {
    *at++ = static_cast<char>(c);
  } else if (c == '\t') {
    *at++ = ' ';
  } else if (keepLineEnds && (c == '\r' || c == '\n')) {
    *at++ = static_cast<char>(c);
  } else if (!IsLeftOut(c)) {
    at += text::Encode(c, at);
  }
}

// The clean forms of every byte of a single-byte encoding, made once, when
// its words first come: words are decoded event by event, too short to
// make them each time.
const CleanDecoder::Forms* CleanFormsOf(Encoding encoding, bool keepLineEnds) {
  // Null tells CleanDecoder that it must decode code by code.
  const tables::HighHalf* high = SingleByteTable(encoding);
  if (high == nullptr) return nullptr;
  static_assert(static_cast<std::size_t>(Encoding::kCp949) < 64, "one place per encoding");
  static std::array<std::once_flag, 128> made;
  static std::array<CleanDecoder::Forms, 128> forms;
  // Two places per encoding, one for each setting of keepLineEnds, because CR and LF have
  // different forms in them: value 5 with line ends kept is place 11. This is why 64 encodings
  // need 128 places.
  const std::size_t at = static_cast<std::size_t>(encoding) * 2 + (keepLineEnds ? 1 : 0);
  // Threads that arrive while the forms are being made wait here; afterwards the table is only
  // read, so it needs no lock.
  std::call_once(made[at], [&] {
    for (unsigned b = 0; b < 256; ++b) {
      char form[4];
      char* end = form;
      PutClean(b < 0x80 ? b : (*high)[b - 0x80] == 0 ? kReplacement : (*high)[b - 0x80], keepLineEnds, end);
      CleanForm& f = forms[at].of[b];
      f.length = static_cast<std::uint8_t>(end - form);
      std::copy(form, end, f.bytes);
    }
    forms[at].composing = encoding == Encoding::kWindows1258;
  });
  return &forms[at];
}

}  // namespace

// Holds a pointer to static forms, not a copy, so making a decoder costs next to nothing after the
// first one for that encoding and setting.
CleanDecoder::CleanDecoder(Encoding encoding, bool keepLineEnds)
    : encoding_(encoding), keepLineEnds_(keepLineEnds), forms_(CleanFormsOf(encoding, keepLineEnds)) {}

void CleanDecoder::Append(std::string_view bytes, std::string& out) const {
  // Each byte puts four at most (three where the forms say). An event's few
  // bytes are written on the stack and appended once: resizing the string
  // twice cost more than their words; more are written in place.
  constexpr std::size_t kShort = 64;
  char onStack[4 * kShort];
  // The upper bound that lets the loops below write without checking for room.
  const std::size_t most = (forms_ != nullptr ? 3 : 4) * bytes.size();
  const bool isShort = bytes.size() <= kShort;
  const std::size_t start = out.size();
  if (!isShort) out.resize(start + most);
  // Taken after the resize, which may have moved the string's storage.
  char* const first = isShort ? onStack : out.data() + start;
  char* at = first;
  if (forms_ == nullptr) {
    ForEachCode(encoding_, bytes, [&](char32_t c, bool) { PutClean(c, keepLineEnds_, at); });
  } else if (!forms_->composing) {
    for (const char byte : bytes) {
      const CleanForm& f = forms_->of[static_cast<std::uint8_t>(byte)];
      // Copies all three bytes whatever the length, as a fixed size is quicker, and the next form
      // overwrites the surplus. That needs three bytes of room for every input byte, even one
      // whose form is empty.
      std::memcpy(at, f.bytes, sizeof f.bytes);
      at += f.length;
    }
  } else {
    // As ForEachCode() reads Windows-1258: a letter and the tone mark after
    // it that compose with it are one character (of 3 bytes at most).
    const std::array<bool, 256>& toneMarks = ToneMarkBytes();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      if (i + 1 < bytes.size() && toneMarks[At(bytes, i + 1)]) {
        const std::string_view rest = bytes.substr(i);
        const auto next = [](std::string_view bytes) { return SingleByteCode(tables::kWindows1258, bytes); };
        // A length above 1 means that letter and mark did compose; otherwise the letter takes its
        // ready form below, and the mark gets its own turn.
        if (const Code code = WithToneMark(next(rest), rest, toneMarks, next); code.length > 1) {
          PutClean(code.codePoint, keepLineEnds_, at);
          // Skips the mark as well; the loop's own step skips the letter.
          ++i;
          continue;
        }
      }
      const CleanForm& f = forms_->of[At(bytes, i)];
      std::memcpy(at, f.bytes, sizeof f.bytes);
      at += f.length;
    }
  }
  if (isShort) {
    out.append(onStack, static_cast<std::size_t>(at - onStack));
  } else {
    // Drops the unused part of the room reserved above; what `out` held before `start` is
    // untouched.
    out.resize(start + static_cast<std::size_t>(at - first));
  }
}

void DecodeClean(Encoding encoding, std::string_view bytes, std::string& out, bool keepLineEnds) {
  CleanDecoder(encoding, keepLineEnds).Append(bytes, out);
}

// Text that is already UTF-8 still goes through the decoder, which is what replaces malformed
// sequences and drops the characters clean words leave out.
void AppendCleanUtf8(std::string_view text, std::string& out) { DecodeClean(Encoding::kUtf8, text, out); }

}  // namespace verslab::encodings
