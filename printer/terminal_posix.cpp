// SPDX-License-Identifier: MIT
#include <unistd.h>

#include "printer/terminal.h"

namespace kavprint {

bool is_terminal(std::FILE* stream) { return ::isatty(::fileno(stream)) == 1; }

}  // namespace kavprint
