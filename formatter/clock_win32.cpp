// SPDX-License-Identifier: MIT
#include <windows.h>

#include "formatter/clock.h"

namespace kavrile7 {

// The Windows clock in the Windows time zone, as the system shows it.
std::optional<std::tm> local_time_now() {
  SYSTEMTIME now;
  ::GetLocalTime(&now);
  std::tm local{};
  local.tm_year = now.wYear - 1900;
  local.tm_mon = now.wMonth - 1;
  local.tm_mday = now.wDay;
  local.tm_wday = now.wDayOfWeek;
  local.tm_hour = now.wHour;
  local.tm_min = now.wMinute;
  local.tm_sec = now.wSecond;
  local.tm_isdst = -1;
  return local;
}

}  // namespace kavrile7
