// The work file on Windows: created new with CREATE_NEW, deleted by the system when its
// handle closes however the run ends (FILE_FLAG_DELETE_ON_CLOSE), and its name freed at
// once: by POSIX delete semantics where the file system has them, else by renaming the
// open file to a name of its own beside it, which goes with it at the end.

// FileDispositionInfoEx comes with Windows 10, version 1709; on older systems the call
// fails and the rename serves.
#define _WIN32_WINNT 0x0A000002

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <vector>

#include "formatter/work_file.h"
#include "sjis/native.h"

namespace kavrile7 {
namespace {

constexpr int kCreateAttempts = 1000;

enum class Look { Free, Refused, Taken };

// What stands at the name, looked at without following a link or junction: Free when
// nothing does or a stale work file was removed, Taken when another run holds the name
// for a moment, Refused when it is not ours to remove or cannot be removed.
Look clear_name(const std::wstring& name, const std::vector<sjis::FileIdentity>& own_files) {
  const HANDLE handle = ::CreateFileW(
      name.c_str(), FILE_READ_ATTRIBUTES | DELETE,
      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
      FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_FILE_NOT_FOUND) return Look::Free;
    // A file whose deletion is pending (another run's) or that is held without sharing:
    // creating anew decides, and never touches what is there.
    return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION ? Look::Taken
                                                                             : Look::Refused;
  }
  BY_HANDLE_FILE_INFORMATION info;
  bool removable = ::GetFileInformationByHandle(handle, &info) &&
                   ::GetFileType(handle) == FILE_TYPE_DISK &&
                   (info.dwFileAttributes &
                    (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0 &&
                   info.nNumberOfLinks == 1;
  if (removable) {
    const std::optional<sjis::FileIdentity> found = sjis::regular_file_of_handle(handle);
    removable = found && std::find(own_files.begin(), own_files.end(), *found) == own_files.end();
  }
  if (removable) {
    // A read-only file refuses this, and stays.
    FILE_DISPOSITION_INFO disposition{TRUE};
    removable = ::SetFileInformationByHandle(handle, FileDispositionInfo, &disposition,
                                             sizeof disposition) != 0;
  }
  ::CloseHandle(handle);
  return removable ? Look::Free : Look::Refused;
}

// Frees the name of the open work file: POSIX delete semantics, else a rename to a
// unique name beside it.
bool free_name(HANDLE handle, const std::wstring& name) {
  FILE_DISPOSITION_INFO_EX posix_delete{FILE_DISPOSITION_FLAG_DELETE |
                                        FILE_DISPOSITION_FLAG_POSIX_SEMANTICS};
  if (::SetFileInformationByHandle(handle, FileDispositionInfoEx, &posix_delete,
                                   sizeof posix_delete)) {
    return true;
  }
  wchar_t unique[64];
  std::swprintf(unique, sizeof unique / sizeof unique[0], L".%lu.%llu", ::GetCurrentProcessId(),
                static_cast<unsigned long long>(::GetTickCount64()));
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

bool WorkFile::create(const std::vector<sjis::FileIdentity>& own_files) {
  const std::wstring name = sjis::wide_from_cp932(name_);
  for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
    const Look look = clear_name(name, own_files);
    if (look == Look::Refused) return false;
    const HANDLE handle = ::CreateFileW(
        name.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_DELETE, nullptr,
        CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      const DWORD error = ::GetLastError();
      if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ||
          error == ERROR_ACCESS_DENIED) {
        continue;  // another run was quicker, or its file is on its way out
      }
      return false;
    }
    if (!free_name(handle, name)) {
      ::CloseHandle(handle);  // deletes it
      continue;
    }
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDWR | _O_BINARY);
    if (fd < 0) {
      ::CloseHandle(handle);
      return false;
    }
    fd_ = fd;
    return true;
  }
  return false;
}

bool WorkFile::rewind() { return fd_ >= 0 && ::_lseeki64(fd_, 0, SEEK_SET) == 0; }

}  // namespace kavrile7
