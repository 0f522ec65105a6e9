#ifndef KAV_SJIS_TERMINAL_OUTPUT_POSIX_H_
#define KAV_SJIS_TERMINAL_OUTPUT_POSIX_H_

#include <memory>

#include "sjis/byte_io.h"
#include "sjis/code_page.h"
#include "sjis/terminal_output.h"

namespace sjis {

// The conversion of code page bytes to UTF-8 by the C library's iconv(3), written to
// terminal, which must outlive it. Null when the C library has no conversion from the
// code page.
std::unique_ptr<Transcoder> utf8_transcoder(const CodePage& code_page, ByteSink& terminal);

}  // namespace sjis

#endif  // KAV_SJIS_TERMINAL_OUTPUT_POSIX_H_
