/*
 * Converts between code page 932 bytes and UTF-16 with the Win32 conversion calls, with the code
 * page fixed at 932 whatever the system's ANSI code page. Each function first asks for the output
 * length with a null buffer, then converts into a string of that size; a sizing call that fails
 * gives an empty string.
 */
#include "sjis/native_text.h"

#include <windows.h>

namespace sjis {
namespace {

constexpr UINT kCodePage932 = 932;

}  // namespace

std::wstring wide_from_cp932(std::string_view bytes) {
  // Empty input returns here without calling Windows, whose conversion calls reject a length of
  // zero.
  if (bytes.empty()) return {};
  const int length = static_cast<int>(bytes.size());
  const int wide = ::MultiByteToWideChar(kCodePage932, 0, bytes.data(), length, nullptr, 0);
  std::wstring out(static_cast<std::size_t>(wide > 0 ? wide : 0), L'\0');
  if (wide > 0) ::MultiByteToWideChar(kCodePage932, 0, bytes.data(), length, out.data(), wide);
  return out;
}

std::string cp932_from_wide(std::wstring_view text) {
  if (text.empty()) return {};
  const int length = static_cast<int>(text.size());
  // With no best-fit mapping and "?" as the default character, a character missing from 932
  // becomes "?".
  const DWORD flags = WC_NO_BEST_FIT_CHARS;
  const int narrow =
      ::WideCharToMultiByte(kCodePage932, flags, text.data(), length, nullptr, 0, "?", nullptr);
  std::string out(static_cast<std::size_t>(narrow > 0 ? narrow : 0), '\0');
  if (narrow > 0) {
    ::WideCharToMultiByte(kCodePage932, flags, text.data(), length, out.data(), narrow, "?",
                          nullptr);
  }
  return out;
}

}  // namespace sjis
