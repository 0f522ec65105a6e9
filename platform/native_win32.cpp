// SPDX-License-Identifier: MIT
// FileIdInfo comes with Windows 8.
#define _WIN32_WINNT 0x0A000002

#include "platform/native.h"

#include <windows.h>

#include <cstring>

namespace platform {
namespace {

constexpr UINT kCodePage932 = 932;

// Runs of UTF-8 up to this long go to MultiByteToWideChar in one call: its lengths are
// ints, and a run's UTF-16 form has no more units than it has bytes.
constexpr std::size_t kLongestUtf8Run = std::size_t{1} << 30;

// UTF-16 surrogate ranges: a high unit (D800 to DBFF) starts a pair and a low unit (DC00 to DFFF)
// ends it.
bool is_high_surrogate(wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool is_low_surrogate(wchar_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Appends the UTF-16 form of bytes (at most INT_MAX of them) in code page number to out.
void append_wide(UINT number, std::string_view bytes, std::wstring& out) {
  // A zero length makes MultiByteToWideChar fail, so empty input returns before any call.
  if (bytes.empty()) return;
  const int length = static_cast<int>(bytes.size());
  // With no buffer the call returns the count of UTF-16 units needed. Zero or less means the bytes
  // could not be converted, and out is left as it was.
  const int wide = ::MultiByteToWideChar(number, 0, bytes.data(), length, nullptr, 0);
  if (wide <= 0) return;
  // The new units go after what out already holds, which lets wide_from_utf8 append one run after
  // another.
  const std::size_t at = out.size();
  out.resize(at + static_cast<std::size_t>(wide));
  ::MultiByteToWideChar(number, 0, bytes.data(), length, out.data() + at, wide);
}

}  // namespace

std::optional<FileIdentity> regular_file_of_handle(void* handle) {
  // GetFileType rules out pipes, consoles and character devices before any other query.
  if (handle == INVALID_HANDLE_VALUE || ::GetFileType(handle) != FILE_TYPE_DISK) {
    return std::nullopt;
  }
  FILE_STANDARD_INFO standard;
  // Directories are disk objects too, so FileStandardInfo's Directory flag turns them away.
  if (!::GetFileInformationByHandleEx(handle, FileStandardInfo, &standard, sizeof standard) ||
      standard.Directory) {
    return std::nullopt;
  }
  FILE_ID_INFO id;
  if (::GetFileInformationByHandleEx(handle, FileIdInfo, &id, sizeof id)) {
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    // The 16-byte identifier is read as two 64-bit halves and folded: low 0x1F with high 0 gives
    // index 0x1F.
    std::memcpy(&low, id.FileId.Identifier, sizeof low);
    std::memcpy(&high, id.FileId.Identifier + sizeof low, sizeof high);
    // NTFS ids fit the low half; the fold keeps ReFS ids apart as well.
    return FileIdentity{id.VolumeSerialNumber, low ^ high};
  }
  // Reached when FileIdInfo cannot be read. The two 32-bit halves form one index, so high 1 and
  // low 5 give 0x100000005.
  BY_HANDLE_FILE_INFORMATION info;  // before Windows 8
  if (!::GetFileInformationByHandle(handle, &info)) return std::nullopt;
  return FileIdentity{info.dwVolumeSerialNumber,
                      (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

std::wstring final_path_of_handle(void* handle) {
  const DWORD flags = FILE_NAME_NORMALIZED | VOLUME_NAME_DOS;
  // On success the call returns the length without the terminating null. When the buffer is too
  // short it returns the size needed with the null, and it returns 0 on failure.
  std::wstring path(MAX_PATH, L'\0');
  DWORD length = ::GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()),
                                             flags);
  if (length >= path.size()) {  // too short: length is the size that the path needs
    path.resize(length);
    length = ::GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()),
                                         flags);
    // A path of 300 characters first returns 301, then 300, and the resize below drops the null. A
    // result still too large, as when the path grew between calls, gives an empty path.
    if (length >= path.size()) length = 0;
  }
  path.resize(length);
  return path;
}

std::optional<FileState> file_state_of_handle(void* handle) {
  FILE_BASIC_INFO basic;
  FILE_STANDARD_INFO standard;
  // Both reads must succeed. The times come as 100-nanosecond FILETIME counts and are kept in
  // those units.
  if (!::GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic) ||
      !::GetFileInformationByHandleEx(handle, FileStandardInfo, &standard, sizeof standard)) {
    return std::nullopt;
  }
  FileState state;
  state.created = basic.CreationTime.QuadPart;
  state.accessed = basic.LastAccessTime.QuadPart;
  state.modified = basic.LastWriteTime.QuadPart;
  state.changed = basic.ChangeTime.QuadPart;
  state.size = static_cast<std::uint64_t>(standard.EndOfFile.QuadPart);
  state.allocated = static_cast<std::uint64_t>(standard.AllocationSize.QuadPart);
  state.links = standard.NumberOfLinks;
  return state;
}

std::wstring wide_from_cp932(std::string_view bytes) {
  std::wstring out;
  append_wide(kCodePage932, bytes, out);
  return out;
}

std::string cp932_from_wide(std::wstring_view text) {
  if (text.empty()) return {};
  const int length = static_cast<int>(text.size());
  const DWORD flags = WC_NO_BEST_FIT_CHARS;
  const int narrow =
      ::WideCharToMultiByte(kCodePage932, flags, text.data(), length, nullptr, 0, "?", nullptr);
  // A failed size query leaves narrow at zero or below, and the result empty.
  std::string out(static_cast<std::size_t>(narrow > 0 ? narrow : 0), '\0');
  if (narrow > 0) {
    ::WideCharToMultiByte(kCodePage932, flags, text.data(), length, out.data(), narrow, "?",
                          nullptr);
  }
  return out;
}

std::wstring wide_from_utf8(std::string_view bytes) {
  std::wstring out;
  while (!bytes.empty()) {
    std::size_t take = bytes.size();
    // Runs are cut only for input over 2^30 bytes; shorter input goes in one call.
    if (take > kLongestUtf8Run) {
      // The run ends before the lead byte of a sequence that it would cut.
      take = kLongestUtf8Run;
      // Steps back over at most three continuation bytes (10xxxxxx), the most a UTF-8 lead byte
      // has after it. If the bytes at 2^30, 2^30-1 and 2^30-2 are all continuations, take ends at
      // 2^30-3. Stopping at three keeps take far above zero, so the loop advances even on
      // malformed input.
      for (int back = 0; back < 3 && (static_cast<unsigned char>(bytes[take]) & 0xC0) == 0x80;
           ++back) {
        --take;
      }
    }
    append_wide(CP_UTF8, bytes.substr(0, take), out);
    bytes.remove_prefix(take);
  }
  return out;
}

std::string utf8_from_wide(std::wstring_view text) {
  if (text.empty()) return {};
  // A writable copy, in which a lone surrogate becomes "?" before conversion: L"a\xD842b" gives
  // "a?b", while a well-formed pair such as D842 DFB7 is stepped over as one character.
  std::wstring whole(text);
  for (std::size_t i = 0; i < whole.size(); ++i) {
    const bool high = is_high_surrogate(whole[i]);
    if (high && i + 1 < whole.size() && is_low_surrogate(whole[i + 1])) {
      ++i;  // a pair: one character
    } else if (high || is_low_surrogate(whole[i])) {
      whole[i] = L'?';
    }
  }
  const int length = static_cast<int>(whole.size());
  const int narrow =
      ::WideCharToMultiByte(CP_UTF8, 0, whole.data(), length, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(narrow > 0 ? narrow : 0), '\0');
  if (narrow > 0) {
    ::WideCharToMultiByte(CP_UTF8, 0, whole.data(), length, out.data(), narrow, nullptr, nullptr);
  }
  return out;
}

std::string argument_from_wide(std::wstring_view text, const text::CodePage& code_page) {
  // Only the unicode flag decides, so code page 1252 gets code page 932 bytes just as 932 does.
  return code_page.unicode ? utf8_from_wide(text) : cp932_from_wide(text);
}

std::wstring wide_from_argument(std::string_view bytes, const text::CodePage& code_page) {
  return code_page.unicode ? wide_from_utf8(bytes) : wide_from_cp932(bytes);
}

}  // namespace platform
