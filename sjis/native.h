#ifndef KAV_SJIS_NATIVE_H_
#define KAV_SJIS_NATIVE_H_

#include <optional>
#include <string>
#include <string_view>

#include "sjis/byte_io.h"

// What the Windows files of the programs share: text as Windows holds it (UTF-16), while
// the programs work in code page 932 bytes whatever the system's ANSI code page; and the
// identity of an open file.
namespace sjis {

// The identity of the regular file (a disk file, not a directory) open at handle (a
// HANDLE); none for anything else. Its volume is 0 where Windows does not tell it (Wine,
// for a standard handle that a Unix program redirected), which FileIdentity then takes
// for any volume.
std::optional<FileIdentity> regular_file_of_handle(void* handle);

// The UTF-16 form of code page 932 bytes, as a file name for the wide Windows calls.
// Bytes that are no code page 932 character become U+FFFD, which no file name holds.
std::wstring wide_from_cp932(std::string_view bytes);

// The code page 932 bytes of UTF-16 text. A character that code page 932 lacks becomes
// "?" (never a look-alike: "?" can name no file, a look-alike could name another one).
std::string cp932_from_wide(std::wstring_view text);

}  // namespace sjis

#endif  // KAV_SJIS_NATIVE_H_
