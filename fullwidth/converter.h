// SPDX-License-Identifier: MIT
#ifndef KAV_FULLWIDTH_CONVERTER_H_
#define KAV_FULLWIDTH_CONVERTER_H_

#include <optional>

#include "fullwidth/command_line.h"
#include "platform/byte_io.h"
#include "platform/outcome.h"
#include "platform/text_stream.h"
#include "text/code_page.h"
#include "text/csv_setting.h"

namespace fullwidth {

// Reads source as a text file and writes it to out through the pass of settings.mode.
// Fails with the not-found message for settings.text_file and exit status 1 when nothing
// can be read from source at all (a read error before the first byte), and with exit
// status 1 and no message when a read error cuts the text short; what was converted up
// to then stays in out. Mode 2 under a CSV reading converts the whole text, then fails
// with the message that names the line where a quoted field began that the text leaves
// open (exit status 1). Does not flush out.
std::optional<platform::Failure> convert_text(const ConverterSettings& settings,
                                              const text::CodePage& code_page,
                                              platform::ByteSource& source,
                                              platform::ByteWriter& out);

// The whole run of the converter on the arguments of main, after
// platform::prepare_standard_streams(): parse the command line (too few arguments: the
// usage text, whatever the code page setting says), refuse a code page setting that names
// no code page that the programs know (with a message, before the text file is opened),
// open the text file, convert it to standard_output as a text stream (every LF as CR LF).
// Writes the usage text or a message there when the run fails, and returns the exit
// status: 255 for too few arguments (also when the usage text cannot be written); 1 when
// the setting names no known code page, the text file cannot be opened or read, is
// standard_output itself (nothing is written then), memory runs out, or the output of an
// otherwise good run cannot be written; else 0. Every text is in the code page of setting,
// the one that main chose for the arguments and the terminal (932 when it names none). csv
// says how mode 2 reads its fields (KAV_CSV); when it names no reading, a message says so
// (exit status 1) after the code page's test and before the text file is opened, and so
// does one when the cluster width setting of setting is not known, after that.
int run(int argc, const char* const* argv, const text::CodePageSetting& setting,
        platform::ByteSink& standard_output, const text::CsvSetting& csv = {});

}  // namespace fullwidth

#endif  // KAV_FULLWIDTH_CONVERTER_H_
