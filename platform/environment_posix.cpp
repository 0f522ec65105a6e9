// SPDX-License-Identifier: MIT
// The environment on POSIX systems: bytes, as the programs take their arguments.

#include <cstdlib>

#include "platform/environment.h"

namespace platform {

std::optional<std::string> environment_variable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

}  // namespace platform
