// SPDX-License-Identifier: MIT
#ifndef KAV_FORMATTER_WORK_ESCAPE_H_
#define KAV_FORMATTER_WORK_ESCAPE_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/text_stream.h"

// The escapes of the work file's texts (see work_record.h): written by the data pass, put
// back by the output passes.
namespace kavrile7 {

// Writes text to work with its data bytes 0B escaped, and under a CSV reading its line
// ends too.
void write_escaped(std::string_view text, bool csv, platform::ByteWriter& work);

// Appends the text that raw stands for to out: escapes put back. Under a CSV reading an
// escape is two bytes, and one that raw ends in the middle of is left for the next piece:
// returns the bytes of raw taken.
std::size_t append_unescaped(std::string_view raw, bool csv, std::string& out);

}  // namespace kavrile7

#endif  // KAV_FORMATTER_WORK_ESCAPE_H_
