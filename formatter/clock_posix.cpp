// SPDX-License-Identifier: MIT
#include <ctime>

#include "formatter/clock.h"

namespace kavrile7 {

// localtime_r converts without shared state, writing into local; a time of -1 or a failed
// conversion gives nothing.
std::optional<std::tm> local_time_now() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (now == static_cast<std::time_t>(-1) || localtime_r(&now, &local) == nullptr) {
    return std::nullopt;
  }
  return local;
}

}  // namespace kavrile7
