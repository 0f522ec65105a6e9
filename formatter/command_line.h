// SPDX-License-Identifier: MIT
#ifndef KAV_FORMATTER_COMMAND_LINE_H_
#define KAV_FORMATTER_COMMAND_LINE_H_

#include <string_view>

#include "platform/byte_io.h"
#include "text/code_page.h"
#include "text/csv_setting.h"

namespace kavrile7 {

// The usage text: 22 lines of code page 932 bytes with LF line ends, the first empty.
std::string_view usage_text();

// One run of the formatter: Kavrile7 heading-file format-file data-file output-mode.
// argv holds argc arguments, the program name first; arguments after the fourth are
// ignored. Prints the usage text (exit status 255) when fewer than four are given,
// whatever the code page setting says. Otherwise, when the setting names no code page that
// the programs know, prints kCodePageMessage (exit status 1) before any file is opened.
// Otherwise opens the data file (once: the data pass reads the same descriptor), loads
// the heading file, builds the date text from the clock, loads the format file and builds
// the frame lines, stopping at the first problem with its message and exit status 1; then
// produces the listing. Everything, messages included, goes to standard_output as text
// (every LF as CR LF). Returns the exit status: 0 after a complete listing; 1 when a phase
// failed, memory ran out, or standard_output could not take all the bytes of a listing;
// 255 for the usage text, also when it could not be written. Every text is in the code
// page of setting, the one that main chose for the arguments and the terminal (932 when
// the setting names none). csv says how the data file's fields are read (KAV_CSV); when it
// names no reading, kCsvSettingMessage is printed (exit status 1) after the usage text's
// test and the code page's, before any file is opened; then kClusterWidthMessage when the
// cluster width setting of setting is not known.
int run(int argc, const char* const* argv, const text::CodePageSetting& setting,
        platform::ByteSink& standard_output, const text::CsvSetting& csv = {});

}  // namespace kavrile7

#endif  // KAV_FORMATTER_COMMAND_LINE_H_
