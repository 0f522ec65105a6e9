// SPDX-License-Identifier: MIT
#ifndef KAV_FORMATTER_LISTING_H_
#define KAV_FORMATTER_LISTING_H_

#include <optional>
#include <string>
#include <vector>

#include "formatter/format_file.h"
#include "formatter/frame_lines.h"
#include "formatter/heading_file.h"
#include "platform/byte_io.h"
#include "platform/outcome.h"
#include "platform/text_stream.h"
#include "text/code_page.h"

namespace kavrile7 {

// Everything the last steps of a run need, built by the earlier phases.
struct ListingInputs {
  const text::CodePage& code_page;
  const HeadingSpec& heading;
  const std::string& date_text;  // ends in LF; empty for date kind N
  const ColumnLayout& layout;
  const FrameLines& frames;
  // The files the run reads and writes (its input files and standard output): the work
  // file is never one of them.
  const std::vector<platform::FileIdentity>& own_files;
};

// The last steps of a run: the data pass from data_file (open, nothing read from it yet;
// a byte order mark of the code page at its start is left out) into a private work file,
// "$$$kv7.$$$" in the current directory (see WorkFile), then the output pass that the mode chooses
// ("P" or "N": ruled pages; anything else: plain delimited records) into out. Nothing reaches out
// before the data pass has ended well. Returns nothing when the listing is complete and out
// flushed, or the failure that ends the run: the data file's not-found message when not even its
// first bytes can be read; no message when the work file cannot be created, written or read back,
// when the data fail after their first bytes, or when out cannot be written.
std::optional<platform::Failure> produce_listing(platform::InputFile& data_file,
                                                 const std::string& mode,
                                                 const ListingInputs& inputs,
                                                 platform::ByteWriter& out);

}  // namespace kavrile7

#endif  // KAV_FORMATTER_LISTING_H_
