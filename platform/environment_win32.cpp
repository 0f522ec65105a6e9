// SPDX-License-Identifier: MIT
// The environment on Windows, read as UTF-16 (the C runtime's getenv would give the ANSI
// form, made with best fit).

#include <windows.h>

#include <cstring>

#include "platform/environment.h"
#include "platform/native.h"

namespace platform {

std::optional<std::string> environment_variable(const char* name) {
  const std::wstring wide_name(name, name + std::strlen(name));  // ASCII
  std::wstring value(64, L'\0');
  for (;;) {
    ::SetLastError(ERROR_SUCCESS);
    const DWORD length = ::GetEnvironmentVariableW(wide_name.c_str(), value.data(),
                                                   static_cast<DWORD>(value.size()));
    if (length == 0) {
      if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
      return std::string();
    }
    // Too short: length is the size that the value needs, its terminating NUL counted.
    if (length >= value.size()) {
      value.resize(length);
      continue;
    }
    value.resize(length);
    return utf8_from_wide(value);
  }
}

}  // namespace platform
