// Names between the tool's UTF-8 (WTF-8) strings and the system's UTF-16.
#include <string>

#include "platform/win32/shared.h"
#include "platform/win32/windows_api.h"

namespace verslab::win32 {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }
bool IsHighSurrogate(wchar_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(wchar_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

unsigned char ByteAt(std::string_view text, std::size_t i) { return static_cast<unsigned char>(text[i]); }

bool IsContinuation(std::string_view text, std::size_t i) {
  return i < text.size() && (ByteAt(text, i) & 0xC0) == 0x80;
}

}  // namespace

char32_t NextCodePoint(std::string_view text, std::size_t& pos) {
  const unsigned char lead = ByteAt(text, pos);
  std::size_t length = 1;
  char32_t c = lead;
  // The lowest and highest second byte that each lead byte allows: no
  // overlong forms and nothing above U+10FFFF. ED admits the surrogates.
  unsigned char low = 0x80, high = 0xBF;
  if (lead < 0x80) {
    ++pos;
    return c;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    c = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    c = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    c = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    ++pos;
    return kReplacement;
  }
  if (pos + 1 >= text.size() || ByteAt(text, pos + 1) < low || ByteAt(text, pos + 1) > high) {
    ++pos;
    return kReplacement;
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (!IsContinuation(text, pos + i)) {
      ++pos;
      return kReplacement;
    }
    c = (c << 6) | (ByteAt(text, pos + i) & 0x3F);
  }
  pos += length;
  return c;
}

char32_t NextShownCodePoint(std::string_view text, std::size_t& pos) {
  const char32_t c = NextCodePoint(text, pos);
  return IsSurrogate(c) ? kReplacement : c;
}

std::size_t PutUtf16(char32_t c, wchar_t* out) {
  if (c < 0x10000) {
    out[0] = static_cast<wchar_t>(c);
    return 1;
  }
  c -= 0x10000;
  out[0] = static_cast<wchar_t>(0xD800 + (c >> 10));
  out[1] = static_cast<wchar_t>(0xDC00 + (c & 0x3FF));
  return 2;
}

std::size_t PutUtf8(char32_t c, char* out) {
  const auto put = [&](std::size_t i, char32_t bits) { out[i] = static_cast<char>(bits); };
  if (c < 0x80) {
    put(0, c);
    return 1;
  }
  if (c < 0x800) {
    put(0, 0xC0 | (c >> 6));
    put(1, 0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    put(0, 0xE0 | (c >> 12));
    put(1, 0x80 | ((c >> 6) & 0x3F));
    put(2, 0x80 | (c & 0x3F));
    return 3;
  }
  put(0, 0xF0 | (c >> 18));
  put(1, 0x80 | ((c >> 12) & 0x3F));
  put(2, 0x80 | ((c >> 6) & 0x3F));
  put(3, 0x80 | (c & 0x3F));
  return 4;
}

std::string Wtf8FromWide(std::wstring_view wide) {
  std::string text;
  text.reserve(wide.size());
  for (std::size_t i = 0; i < wide.size(); ++i) {
    char32_t c = static_cast<char16_t>(wide[i]);
    if (IsHighSurrogate(wide[i]) && i + 1 < wide.size() && IsLowSurrogate(wide[i + 1])) {
      c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char16_t>(wide[i + 1]) - 0xDC00);
      ++i;
    }
    char bytes[4];
    text.append(bytes, PutUtf8(c, bytes));
  }
  return text;
}

std::wstring WideFromWtf8(std::string_view text) {
  std::wstring wide;
  wide.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    wchar_t units[2];
    wide.append(units, PutUtf16(NextCodePoint(text, pos), units));
  }
  return wide;
}

std::wstring LongPathForm(std::wstring_view fullPath) {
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
  if (length == 0 || length >= needed) return wide;
  full.resize(length);
  return LongPathForm(full);
}

}  // namespace verslab::win32
