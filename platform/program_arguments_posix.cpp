// SPDX-License-Identifier: MIT
#include "platform/program_arguments.h"

namespace platform {

// The bytes of argv are the arguments under every code page: POSIX passes bytes, and a
// path opens the file of those bytes.
ProgramArguments::ProgramArguments(int argc, char** argv, const text::CodePage&) {
  take(std::vector<std::string>(argv, argv + argc));
}

}  // namespace platform
