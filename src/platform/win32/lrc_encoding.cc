// The words' encodings on Windows: the built-in tables where they serve, so
// that every host converts those alike; the system's code pages for the
// others. There is no detector: words that are not UTF-8 are taken as
// Windows-1252 unless a name is given.
#include <algorithm>
#include <cctype>
#include <charconv>

#include "platform/win32/shared.h"
#include "platform/win32/win32_lrc_host.h"
#include "timed/timed_lyric.h"
#include "platform/win32/windows_api.h"

namespace verslab {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
constexpr std::string_view kDefaultEncoding = "windows-1252";

struct NamedPage {
  std::string_view name;
  UINT page;
};
// The names iconv and the detectors give the common code pages that have
// no number in their name.
constexpr NamedPage kNamedPages[] = {
    {"utf-8", CP_UTF8},     {"shift_jis", 932},   {"sjis", 932},       {"euc-jp", 20932},
    {"gbk", 936},           {"gb2312", 936},      {"gb18030", 54936},  {"big5", 950},
    {"euc-kr", 949},        {"uhc", 949},         {"koi8-r", 20866},   {"koi8-u", 21866},
    {"mac-cyrillic", 10007}, {"macintosh", 10000}, {"us-ascii", 20127}, {"ascii", 20127},
    {"iso-8859-2", 28592},  {"iso-8859-5", 28595}, {"iso-8859-7", 28597}, {"iso-8859-9", 28599},
    {"iso-8859-15", 28605}, {"tis-620", 874},
};

std::string Lower(std::string_view name) {
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

// "windows-1251", "cp866", "ibm437" and the names above; 0 for none.
UINT CodePageNamed(std::string_view name) {
  const std::string lower = Lower(name);
  for (const NamedPage& named : kNamedPages) {
    if (lower == named.name) return named.page;
  }
  for (const std::string_view prefix : {"windows-", "cp", "ibm"}) {
    if (!lower.starts_with(prefix)) continue;
    const std::string_view digits = std::string_view(lower).substr(prefix.size());
    UINT page = 0;
    const auto [end, err] = std::from_chars(digits.data(), digits.data() + digits.size(), page);
    if (err == std::errc() && end == digits.data() + digits.size() && page != 0) return page;
  }
  return 0;
}

class CodePageTranscoder final : public timed::Transcoder {
 public:
  explicit CodePageTranscoder(UINT page) : page_(page) {}

  void ToUtf8(std::string_view bytes, std::string& out) override {
    if (Convert(bytes, out)) return;
    // Something would not convert: piece by piece, a lead byte with the one
    // after it, so that only what cannot be decoded becomes U+FFFD.
    for (std::size_t pos = 0; pos < bytes.size();) {
      const std::size_t length =
          IsDBCSLeadByteEx(page_, static_cast<BYTE>(bytes[pos])) && pos + 1 < bytes.size() ? 2 : 1;
      if (!Convert(bytes.substr(pos, length), out)) out.append(kReplacement);
      pos += length;
    }
  }

 private:
  // False, with nothing appended, when a byte does not decode.
  bool Convert(std::string_view bytes, std::string& out) {
    if (bytes.empty()) return true;
    const int size = static_cast<int>(bytes.size());
    int units = MultiByteToWideChar(page_, MB_ERR_INVALID_CHARS, bytes.data(), size, nullptr, 0);
    DWORD flags = MB_ERR_INVALID_CHARS;
    // Some code pages take no flags at all.
    if (units == 0 && GetLastError() == ERROR_INVALID_FLAGS) {
      flags = 0;
      units = MultiByteToWideChar(page_, 0, bytes.data(), size, nullptr, 0);
    }
    if (units <= 0) return false;
    std::wstring wide(static_cast<std::size_t>(units), L'\0');
    if (MultiByteToWideChar(page_, flags, bytes.data(), size, wide.data(), units) != units) return false;
    out += win32::Wtf8FromWide(wide);
    return true;
  }

  UINT page_;
};

}  // namespace

std::unique_ptr<timed::Transcoder> Win32LrcHost::TranscoderNamed(std::string_view name) {
  if (std::unique_ptr<timed::Transcoder> builtIn = timed::BuiltInTranscoder(name)) return builtIn;
  const UINT page = CodePageNamed(name);
  if (page == 0 || !IsValidCodePage(page)) return nullptr;
  return std::make_unique<CodePageTranscoder>(page);
}

LrcHost::Detection Win32LrcHost::TranscoderFor(std::string_view) {
  return {timed::BuiltInTranscoder(kDefaultEncoding), {}};
}

}  // namespace verslab
