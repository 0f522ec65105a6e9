#ifndef KAV_SJIS_NATIVE_TEXT_H_
#define KAV_SJIS_NATIVE_TEXT_H_

#include <string>
#include <string_view>

// Text as Windows holds it (UTF-16), for the Windows files of the library only: the
// programs work in code page 932 bytes whatever the system's ANSI code page.
namespace sjis {

// The UTF-16 form of code page 932 bytes, as a file name for the wide Windows calls.
// Bytes that are no code page 932 character become U+FFFD, which no file name holds.
std::wstring wide_from_cp932(std::string_view bytes);

// The code page 932 bytes of UTF-16 text. A character that code page 932 lacks becomes
// "?" (never a look-alike: "?" can name no file, a look-alike could name another one).
std::string cp932_from_wide(std::wstring_view text);

}  // namespace sjis

#endif  // KAV_SJIS_NATIVE_TEXT_H_
