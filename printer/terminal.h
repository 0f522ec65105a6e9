// SPDX-License-Identifier: MIT
#ifndef KAV_PRINTER_TERMINAL_H_
#define KAV_PRINTER_TERMINAL_H_

#include <cstdio>

namespace kavprint {

// Whether stream writes to a terminal, where a PDF would only garble the screen.
bool is_terminal(std::FILE* stream);

}  // namespace kavprint

#endif  // KAV_PRINTER_TERMINAL_H_
