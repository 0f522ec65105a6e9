// SPDX-License-Identifier: MIT
#ifndef KAV_FULLWIDTH_SPACE_PASS_H_
#define KAV_FULLWIDTH_SPACE_PASS_H_

#include "text/code_page.h"
#include "platform/text_stream.h"

namespace fullwidth {

// Mode 3: reads a ruled listing from in to its end and writes it to out with each pair of
// half-width spaces replaced by one full-width space (81 40; U+3000 under UTF-8). A
// maximal run of n half-width spaces becomes n/2 full-width spaces followed by n%2
// half-width spaces, so no space is lost and every cell keeps its width. A run ends at
// any other byte, LF included, and at the end of the input. A space inside an unfinished
// double-byte character (right after a lone lead byte) is not a half-width space: it is
// copied and ends the run. Every other byte is copied unchanged. Under the other code
// pages, which have no full-width space, the whole text is copied unchanged. A read error
// ends the pass like the end of the input; in.error() tells it apart. The pass stops at
// the first write to out that fails. The bytes between spaces are copied in whole runs.
void correct_spaces(const text::CodePage& code_page, platform::ByteReader& in, platform::ByteWriter& out);

// The same pass one byte at a time: the reference that correct_spaces() is held to.
void correct_spaces_plain(const text::CodePage& code_page, platform::ByteReader& in,
                          platform::ByteWriter& out);

}  // namespace fullwidth

#endif  // KAV_FULLWIDTH_SPACE_PASS_H_
