// SPDX-License-Identifier: MIT
// The byte streams, files and standard streams on Windows, through the C runtime's file
// descriptors in binary mode: the programs translate line ends and 1A themselves.

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <climits>
#include <cstdio>

#include "platform/byte_io.h"
#include "platform/native.h"

namespace platform {

std::optional<FileIdentity> regular_file_at(const std::string& path,
                                            const text::CodePage& code_page) {
  const HANDLE handle = ::CreateFileW(
      wide_from_argument(path, code_page).c_str(), FILE_READ_ATTRIBUTES,
      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  const std::optional<FileIdentity> identity = regular_file_of_handle(handle);
  ::CloseHandle(handle);
  return identity;
}

std::optional<FileIdentity> regular_file_open_at(int fd) {
  return regular_file_of_handle(reinterpret_cast<HANDLE>(::_get_osfhandle(fd)));
}

std::optional<FileState> file_state_open_at(int fd) {
  return file_state_of_handle(reinterpret_cast<HANDLE>(::_get_osfhandle(fd)));
}

std::ptrdiff_t FdSource::read(char* buf, std::size_t n) {
  const unsigned take = n > INT_MAX ? INT_MAX : static_cast<unsigned>(n);
  const int got = ::_read(fd_, buf, take);
  return got < 0 ? -1 : got;
}

std::ptrdiff_t FdSource::read_at(std::uint64_t offset, char* buf, std::size_t n) {
  // The runtime has no positioned read: the file is read at offset and put back where
  // read() goes on.
  const __int64 resume = ::_lseeki64(fd_, 0, SEEK_CUR);
  if (resume < 0 || ::_lseeki64(fd_, static_cast<__int64>(offset), SEEK_SET) < 0) return -1;
  const unsigned take = n > INT_MAX ? INT_MAX : static_cast<unsigned>(n);
  const int got = ::_read(fd_, buf, take);
  if (::_lseeki64(fd_, resume, SEEK_SET) < 0) return -1;
  return got < 0 ? -1 : got;
}

bool FdSink::write(const char* data, std::size_t n) {
  while (n > 0) {
    const unsigned take = n > INT_MAX ? INT_MAX : static_cast<unsigned>(n);
    const int put = ::_write(fd_, data, take);
    // A reader of a pipe that went away fails the write like any other failure.
    if (put <= 0) return false;
    data += put;
    n -= static_cast<std::size_t>(put);
  }
  return true;
}

void prepare_standard_streams() {
  // The runtime would add a CR before every LF of its own and stop reading at 1A.
  for (int fd = 0; fd <= 2; ++fd) ::_setmode(fd, _O_BINARY);
}

bool InputFile::open(const std::string& path, const text::CodePage& code_page) {
  if (fd_ >= 0) ::_close(fd_);
  path_ = path;
  fd_ = ::_wopen(wide_from_argument(path, code_page).c_str(),
                 _O_RDONLY | _O_BINARY | _O_NOINHERIT);
  if (fd_ < 0) return false;
  struct _stat64 st;
  if (::_fstat64(fd_, &st) != 0 || (st.st_mode & _S_IFDIR) != 0) {
    ::_close(fd_);
    fd_ = -1;
    return false;
  }
  return true;
}

InputFile::~InputFile() {
  if (fd_ >= 0) ::_close(fd_);
}

}  // namespace platform
