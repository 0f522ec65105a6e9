// SPDX-License-Identifier: MIT
#ifndef KAV_PLATFORM_NATIVE_H_
#define KAV_PLATFORM_NATIVE_H_

#include <optional>
#include <string>
#include <string_view>

#include "platform/byte_io.h"
#include "text/code_page.h"

// What the Windows files of the programs share: text as Windows holds it (UTF-16), while
// the programs work in the bytes of their code page (code page 932 unless KAV_CODEPAGE
// says otherwise) whatever the system's ANSI code page; and the identity of an open file.
namespace platform {

// The identity of the regular file (a disk file, not a directory) open at handle (a
// HANDLE); none for anything else. Its volume is 0 where Windows does not tell it, which
// FileIdentity then takes for any volume: under Wine, a standard handle that a Unix
// program redirected, and a file on a file system that Wine has no serial number for
// (a tmpfs).
std::optional<FileIdentity> regular_file_of_handle(void* handle);

// The path of the file or directory open at handle after every link and junction, as
// GetFinalPathNameByHandleW gives it ("\\?\C:\dir\name"; under Wine the target of a
// Unix symbolic link); empty when the system does not tell it (under Wine, a standard
// handle that a Unix program redirected).
std::wstring final_path_of_handle(void* handle);

// The state of the file open at handle (its times, sizes and link count); none when it
// cannot be read. Its attributes are left out: Wine derives some of them from the name a
// handle was opened by, and one file has more than one name.
std::optional<FileState> file_state_of_handle(void* handle);

// The UTF-16 form of code page 932 bytes, as a file name for the wide Windows calls.
// Bytes that are no code page 932 character become U+FFFD, which no file name holds.
std::wstring wide_from_cp932(std::string_view bytes);

// The code page 932 bytes of UTF-16 text. A character that code page 932 lacks becomes
// "?" (never a look-alike: "?" can name no file, a look-alike could name another one).
std::string cp932_from_wide(std::wstring_view text);

// The UTF-16 form of UTF-8 bytes, by the system's conversion (CP_UTF8): a byte that begins
// no well-formed sequence, and a sequence cut short, become U+FFFD, and the conversion
// goes on with the bytes after them.
std::wstring wide_from_utf8(std::string_view bytes);

// The UTF-8 bytes of UTF-16 text. A lone surrogate, which UTF-8 cannot hold, becomes "?"
// (as in cp932_from_wide: it can name no file).
std::string utf8_from_wide(std::wstring_view text);

// The bytes that the programs take an argument in under code_page: UTF-8 under code page
// 65001 (any script, exactly as typed), code page 932 under every other (cp932_from_wide).
std::string argument_from_wide(std::wstring_view text, const text::CodePage& code_page);

// The UTF-16 form of argument bytes under code_page (a path among the arguments, as the
// wide Windows calls take it): from UTF-8 under code page 65001, from code page 932 under
// every other. The inverse of argument_from_wide.
std::wstring wide_from_argument(std::string_view bytes, const text::CodePage& code_page);

}  // namespace platform

#endif  // KAV_PLATFORM_NATIVE_H_
