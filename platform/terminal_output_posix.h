// SPDX-License-Identifier: MIT
#ifndef KAV_PLATFORM_TERMINAL_OUTPUT_POSIX_H_
#define KAV_PLATFORM_TERMINAL_OUTPUT_POSIX_H_

#include <memory>

#include "platform/byte_io.h"
#include "text/code_page.h"
#include "platform/terminal_output.h"

namespace platform {

// The conversion of code page bytes to UTF-8 by the C library's iconv(3), written to
// terminal, which must outlive it. Null when the C library has no conversion from the
// code page, and under UTF-8 (code page 65001), whose bytes need none.
std::unique_ptr<Transcoder> utf8_transcoder(const text::CodePage& code_page, ByteSink& terminal);

}  // namespace platform

#endif  // KAV_PLATFORM_TERMINAL_OUTPUT_POSIX_H_
