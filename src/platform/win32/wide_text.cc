// Names between the tool's UTF-8 (WTF-8) strings and the system's UTF-16.
#include <string>

#include "platform/win32/shared.h"
#include "platform/win32/windows_api.h"
#include "text/utf8.h"

namespace verslab::win32 {

namespace {

namespace utf8 = ::verslab::text;

constexpr char32_t kReplacement = utf8::kReplacement;

bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }
bool IsHighSurrogate(wchar_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(wchar_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

}  // namespace

char32_t NextCodePoint(std::string_view text, std::size_t& pos) {
  const utf8::Decoded d = utf8::DecodeFirst(text.substr(pos), utf8::Surrogates::kAccepted);
  if (d.length == 0) {
    // Nothing decoded: stepping over one byte keeps the callers' loops moving to the end of the
    // text.
    ++pos;
    return kReplacement;
  }
  pos += d.length;
  return d.codePoint;
}

char32_t NextShownCodePoint(std::string_view text, std::size_t& pos) {
  const char32_t c = NextCodePoint(text, pos);
  return IsSurrogate(c) ? kReplacement : c;
}

std::size_t PutUtf16(char32_t c, wchar_t* out) {
  // A lone surrogate is below 0x10000 too and goes out as its own single unit, which is how such a
  // name gets back to the system unchanged.
  if (c < 0x10000) {
    out[0] = static_cast<wchar_t>(c);
    return 1;
  }
  // U+1F600 leaves 0xF600: the upper bits, 0x3D, give 0xD83D and the low ten, 0x200, give 0xDE00.
  c -= 0x10000;
  out[0] = static_cast<wchar_t>(0xD800 + (c >> 10));
  out[1] = static_cast<wchar_t>(0xDC00 + (c & 0x3FF));
  return 2;
}

std::size_t PutUtf8(char32_t c, char* out) { return utf8::Encode(c, out); }

std::string Wtf8FromWide(std::wstring_view wide) {
  std::string text;
  text.reserve(wide.size());
  for (std::size_t i = 0; i < wide.size(); ++i) {
    char32_t c = static_cast<char16_t>(wide[i]);
    // Only a high unit directly followed by a low one is joined; any other surrogate keeps its own
    // value.
    if (IsHighSurrogate(wide[i]) && i + 1 < wide.size() && IsLowSurrogate(wide[i + 1])) {
      c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char16_t>(wide[i + 1]) - 0xDC00);
      ++i;
    }
    utf8::Append(c, text);
  }
  return text;
}

std::wstring WideFromWtf8(std::string_view text) {
  std::wstring wide;
  // Enough for the whole result: four bytes make at most two units, shorter sequences and bad
  // bytes one.
  wide.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    wchar_t units[2];
    wide.append(units, PutUtf16(NextCodePoint(text, pos), units));
  }
  return wide;
}

std::wstring LongPathForm(std::wstring_view fullPath) {
  // Tested first, since these prefixes also begin with the two backslashes of a share.
  // \\server\songs becomes \\?\UNC\server\songs.
  if (fullPath.starts_with(L"\\\\?\\") || fullPath.starts_with(L"\\\\.\\")) return std::wstring(fullPath);
  if (fullPath.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + std::wstring(fullPath.substr(2));
  return L"\\\\?\\" + std::wstring(fullPath);
}

std::wstring SystemPath(std::string_view name) {
  const std::wstring wide = WideFromWtf8(name);
  // A name the system cannot make whole is handed over as it is, and the
  // call on it fails with the system's own reason.
  const DWORD needed = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return wide;
  std::wstring full(needed, L'\0');
  const DWORD length = GetFullPathNameW(wide.c_str(), needed, full.data(), nullptr);
  // On success the length leaves out the terminator that `needed` counts, so one this large means
  // the path outgrew the buffer between the calls.
  if (length == 0 || length >= needed) return wide;
  full.resize(length);
  // Prefixed last, because the system no longer resolves "..", or forward slashes, behind \\?\.
  return LongPathForm(full);
}

}  // namespace verslab::win32
