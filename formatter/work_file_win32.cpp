// SPDX-License-Identifier: MIT
// The work file on Windows: created new with CREATE_NEW, private to its user and shared
// with no other handle, deleted by the system when its handle closes however the run ends
// (FILE_FLAG_DELETE_ON_CLOSE), and its name freed at once: by POSIX delete semantics where
// the file system has them, else by renaming the open file to a name of its own beside
// it, which goes with it at the end.
//
// A file at the work file's name, or at a name that the rename gives, is removed only
// through a handle that shows it to be a plain file standing at that very name: Wine
// shows a Unix symbolic link as the file it points to, with nothing to tell it from that
// file but its final path.

// FileDispositionInfoEx comes with Windows 10, version 1709; on older systems the call
// fails and the rename serves.
#define _WIN32_WINNT 0x0A000002

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <string_view>
#include <vector>

#include "formatter/work_file.h"
#include "platform/native.h"

namespace kavrile7 {
namespace {

// While another run holds the name (between its creation of the file and the freeing of
// its name, a moment unless that run is held up), the run waits between its attempts,
// 1 ms at first, twice as long each time up to the longest wait, and gives up when the
// waits add up to kGiveUpAfterMs.
constexpr DWORD kFirstWaitMs = 1;
constexpr DWORD kLongestWaitMs = 64;
constexpr DWORD kGiveUpAfterMs = 3000;

// Where the work file goes: the folder part of its name as given (empty for the current
// folder, else ending in a separator), the name in that folder, and the folder's final
// path (empty when the system does not tell it: then no file there is ever removed).
struct Place {
  std::wstring folder;
  std::wstring leaf;
  std::wstring folder_final;

  // The final path that a file standing in the folder under name has.
  std::wstring final_path_of(std::wstring_view name) const {
    if (folder_final.empty()) return {};
    std::wstring path = folder_final;
    if (path.back() != L'\\') path += L'\\';
    return path.append(name);
  }
};

// The place of the work file at name, a path as given (with or without a folder).
Place place_of(const std::wstring& name) {
  const std::size_t cut = name.find_last_of(L"\\/:");
  Place place;
  place.folder = cut == std::wstring::npos ? std::wstring() : name.substr(0, cut + 1);
  place.leaf = cut == std::wstring::npos ? name : name.substr(cut + 1);
  const HANDLE folder = ::CreateFileW(
      place.folder.empty() ? L"." : place.folder.c_str(), FILE_READ_ATTRIBUTES,
      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder != INVALID_HANDLE_VALUE) {
    place.folder_final = platform::final_path_of_handle(folder);
    ::CloseHandle(folder);
  }
  return place;
}

// Names compare as the file system does: without regard to case.
bool same_name(std::wstring_view a, std::wstring_view b) {
  return !a.empty() && a.size() == b.size() &&
         ::CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                                static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// Whether found is a name that the rename gives a work file: the work file's name, a dot,
// digits, a dot and digits.
bool is_renamed_work_file(std::wstring_view found, std::wstring_view leaf) {
  if (found.size() <= leaf.size() || !same_name(found.substr(0, leaf.size()), leaf)) {
    return false;
  }
  std::wstring_view rest = found.substr(leaf.size());
  for (int part = 0; part < 2; ++part) {
    if (rest.empty() || rest.front() != L'.') return false;
    rest.remove_prefix(1);
    std::size_t digits = 0;
    while (digits < rest.size() && rest[digits] >= L'0' && rest[digits] <= L'9') ++digits;
    if (digits == 0) return false;
    rest.remove_prefix(digits);
  }
  return rest.empty();
}

// Whether the file open at handle is one of own_files. Standard output is open, so where
// the identities leave it open (a volume that the system did not tell, as Wine never tells
// one for a standard handle that a Unix program redirected) its state decides; for the
// other own files the identities alone decide, so that a run's own file is never taken
// for a stale one.
bool is_own_file(HANDLE handle, const std::vector<platform::FileIdentity>& own_files) {
  const std::optional<platform::FileIdentity> found = platform::regular_file_of_handle(handle);
  if (!found) return false;
  const HANDLE output = reinterpret_cast<HANDLE>(::_get_osfhandle(1));
  const std::optional<platform::FileIdentity> output_identity =
      platform::regular_file_of_handle(output);
  for (const platform::FileIdentity& own : own_files) {
    const bool is_output = output_identity && own.volume == output_identity->volume &&
                           own.index == output_identity->index;
    const std::optional<platform::StatesOfTwo> states =
        is_output ? platform::read_states(handle, output, platform::file_state_of_handle)
                  : std::nullopt;
    if (platform::is_one_file(*found, own, states ? &*states : nullptr)) return true;
  }
  return false;
}

// Removes the file at name in the place, a stale work file, through one handle opened
// without following a link or junction: only when that handle shows a regular file that
// is no reparse point, has one link and stands at this very name (its final path is the
// folder's plus the name, which under Wine a Unix symbolic link fails), and is none of
// own_files. Returns true when nothing is there any more, or when another handle holds
// the file without sharing or its deletion is pending (another run's work file); false,
// the file left as it is, for anything else.
bool remove_stale_file(const Place& place, std::wstring_view name,
                       const std::vector<platform::FileIdentity>& own_files) {
  const std::wstring path = place.folder + std::wstring(name);
  const HANDLE handle = ::CreateFileW(
      path.c_str(), FILE_READ_ATTRIBUTES | DELETE,
      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
      FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_ACCESS_DENIED ||
           error == ERROR_SHARING_VIOLATION;
  }
  FILE_ATTRIBUTE_TAG_INFO tag;
  FILE_STANDARD_INFO standard;
  bool removable =
      ::GetFileType(handle) == FILE_TYPE_DISK &&
      ::GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag) &&
      (tag.FileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0 &&
      ::GetFileInformationByHandleEx(handle, FileStandardInfo, &standard, sizeof standard) &&
      !standard.Directory && standard.NumberOfLinks == 1 &&
      same_name(platform::final_path_of_handle(handle), place.final_path_of(name)) &&
      !is_own_file(handle, own_files);
  if (removable) {
    // A read-only file refuses this, and stays.
    FILE_DISPOSITION_INFO disposition{TRUE};
    removable = ::SetFileInformationByHandle(handle, FileDispositionInfo, &disposition,
                                             sizeof disposition) != 0;
  }
  ::CloseHandle(handle);
  return removable;
}

// Removes the work files that runs left behind at the names the rename gives when the
// system could not end them (under Wine, a wine server that was killed), as carefully as
// a stale work file. The work file of a run still going is held without sharing, and
// stays; so does anything else that is not a stale work file.
void remove_renamed_leftovers(const Place& place,
                              const std::vector<platform::FileIdentity>& own_files) {
  if (place.folder_final.empty()) return;
  const std::wstring pattern = place.folder + place.leaf + L".*";
  WIN32_FIND_DATAW found;
  const HANDLE search = ::FindFirstFileW(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    if (is_renamed_work_file(found.cFileName, place.leaf)) {
      remove_stale_file(place, found.cFileName, own_files);
    }
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
}

// A security descriptor that lets the user of this process use a file and nobody else
// (its one ACE; nothing inherited from the folder). Under Wine a file created with it
// gets the mode 0660 less the umask: Wine gives the rights of a user of the process to
// the file's group as well. No list does better there: one that names no SID of the
// process's token (the owner-rights SID alone) gives mode 0000, and the user's next run
// could not open, so not remove, a work file that a killed run left behind.
class PrivateSecurity {
 public:
  // Builds the descriptor. Returns false when the user of the process cannot be known.
  bool build() {
    HANDLE token;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
    DWORD size = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    user_.resize(size);
    const bool known = size > 0 && ::GetTokenInformation(token, TokenUser, user_.data(), size, &size);
    ::CloseHandle(token);
    if (!known) return false;
    const PSID sid = reinterpret_cast<TOKEN_USER*>(user_.data())->User.Sid;
    acl_.resize(sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + ::GetLengthSid(sid));
    auto* acl = reinterpret_cast<ACL*>(acl_.data());
    return ::InitializeAcl(acl, static_cast<DWORD>(acl_.size()), ACL_REVISION) &&
           ::AddAccessAllowedAce(acl, ACL_REVISION,
                                 FILE_GENERIC_READ | FILE_GENERIC_WRITE | DELETE, sid) &&
           ::InitializeSecurityDescriptor(&descriptor_, SECURITY_DESCRIPTOR_REVISION) &&
           ::SetSecurityDescriptorDacl(&descriptor_, TRUE, acl, FALSE) &&
           ::SetSecurityDescriptorControl(&descriptor_, SE_DACL_PROTECTED, SE_DACL_PROTECTED);
  }

  SECURITY_ATTRIBUTES* attributes() {
    attributes_ = {sizeof attributes_, &descriptor_, FALSE};
    return &attributes_;
  }

 private:
  std::vector<unsigned char> user_;  // TOKEN_USER, which holds the user's SID
  std::vector<unsigned char> acl_;
  SECURITY_DESCRIPTOR descriptor_{};
  SECURITY_ATTRIBUTES attributes_{};
};

// Frees the name of the open work file: POSIX delete semantics, else a rename to a
// unique name beside it: the process id and the performance counter, which counts in
// units far shorter than a run (process ids come back soon, under Wine at once, and the
// tick count of Windows moves in steps of up to 16 ms).
bool free_name(HANDLE handle, const std::wstring& name) {
  FILE_DISPOSITION_INFO_EX posix_delete{FILE_DISPOSITION_FLAG_DELETE |
                                        FILE_DISPOSITION_FLAG_POSIX_SEMANTICS};
  if (::SetFileInformationByHandle(handle, FileDispositionInfoEx, &posix_delete,
                                   sizeof posix_delete)) {
    return true;
  }
  LARGE_INTEGER counter;
  ::QueryPerformanceCounter(&counter);
  wchar_t unique[64];
  std::swprintf(unique, sizeof unique / sizeof unique[0], L".%lu.%llu", ::GetCurrentProcessId(),
                static_cast<unsigned long long>(counter.QuadPart));
  const std::wstring new_name = name + unique;
  std::vector<char> buffer(sizeof(FILE_RENAME_INFO) + (new_name.size() + 1) * sizeof(wchar_t));
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  rename->ReplaceIfExists = FALSE;
  rename->RootDirectory = nullptr;
  rename->FileNameLength = static_cast<DWORD>(new_name.size() * sizeof(wchar_t));
  std::wmemcpy(rename->FileName, new_name.c_str(), new_name.size() + 1);
  return ::SetFileInformationByHandle(handle, FileRenameInfo, rename,
                                      static_cast<DWORD>(buffer.size())) != 0;
}

}  // namespace

WorkFile::~WorkFile() {
  if (fd_ >= 0) ::_close(fd_);
}

bool WorkFile::create(const std::vector<platform::FileIdentity>& own_files) {
  const std::wstring name = platform::wide_from_cp932(name_);
  PrivateSecurity security;
  if (!security.build()) return false;
  const Place place = place_of(name);
  remove_renamed_leftovers(place, own_files);
  DWORD wait = kFirstWaitMs;
  for (DWORD waited = 0;; waited += wait, wait = std::min(wait * 2, kLongestWaitMs)) {
    if (!remove_stale_file(place, place.leaf, own_files)) return false;
    // What is left at the name is another run's: creating anew decides, and never
    // touches it.
    const HANDLE handle = ::CreateFileW(
        name.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, security.attributes(),
        CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle != INVALID_HANDLE_VALUE && free_name(handle, name)) {
      const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDWR | _O_BINARY);
      if (fd < 0) {
        ::CloseHandle(handle);
        return false;
      }
      fd_ = fd;
      return true;
    }
    if (handle != INVALID_HANDLE_VALUE) {
      ::CloseHandle(handle);  // deletes it
    } else {
      const DWORD error = ::GetLastError();
      // Another run was quicker, or its file is on its way out.
      if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS &&
          error != ERROR_ACCESS_DENIED) {
        return false;
      }
    }
    if (waited >= kGiveUpAfterMs) return false;
    ::Sleep(wait);
  }
}

bool WorkFile::rewind() { return fd_ >= 0 && ::_lseeki64(fd_, 0, SEEK_SET) == 0; }

}  // namespace kavrile7
