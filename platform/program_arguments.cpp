// SPDX-License-Identifier: MIT
#include "platform/program_arguments.h"

namespace platform {

void ProgramArguments::take(std::vector<std::string> arguments) {
  strings_ = std::move(arguments);
  pointers_.clear();
  // The pointers are built only after strings_ is set. The closing null matches argv and makes
  // count() one less than pointers_.
  for (const std::string& s : strings_) pointers_.push_back(s.c_str());
  pointers_.push_back(nullptr);
}

}  // namespace platform
