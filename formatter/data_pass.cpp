// SPDX-License-Identifier: MIT
#include "formatter/data_pass.h"

#include <optional>
#include <string_view>

#include "formatter/line_splitter.h"
#include "formatter/messages.h"
#include "formatter/pass_bytes.h"

namespace kavrile7 {

// Feeds each chunk of the data to the splitter through one of its take functions and counts on it
// for the records. A false return from any take means the record limit was met. The input's end, a
// read error or an open CSV quote is only looked at when no take returned false. Returns
// splitter.records(), the number of records written.
platform::Outcome<std::int64_t> run_data_pass(platform::ByteReader& data,
                                              const HeadingSpec& heading,
                                              const ColumnLayout& layout,
                                              const text::CodePage& code_page,
                                              platform::ByteWriter& work, RecordForm form,
                                              DataPassLoop loop, const PassLimits& limits,
                                              bool* long_records) {
  const split::ActionTable actions = split::make_actions(heading);
  const auto& next = code_page.next_state[1];  // control marking on, never reset
  // No fast flags are built under the Classifier loop, and make_fast_flags may give none. Either
  // way, every non-CSV piece without a delimiter sequence then goes through take with the action
  // table.
  const std::optional<split::FastFlags> fast =
      loop != DataPassLoop::Classifier ? split::make_fast_flags(heading, code_page) : std::nullopt;
  const bool csv = heading.csv != text::CsvMode::Off;
#if defined(__SSE2__)
  // Block sets need fast flags and are built only for the Fastest loop outside CSV. So Bytewise
  // never reaches take_blocks, even where SSE2 is there.
  const std::optional<split::BlockSets> blocks =
      fast && loop == DataPassLoop::Fastest && !csv
          ? split::make_block_sets(*fast, code_page, heading.delimiter, form)
          : std::nullopt;
  // A CSV heading with a delimiter sequence gets no block sets, so its pieces go to take_csv one
  // byte at a time.
  const std::optional<split::BlockSets> csv_blocks =
      fast && loop == DataPassLoop::Fastest && csv && heading.delimiter_sequence.empty()
          ? split::make_csv_block_sets(*fast, code_page, heading.delimiter, form)
          : std::nullopt;
#endif
  split::LineSplitter splitter(heading, layout, form);
  bool limit_reached = false;
  // A work file that cannot be written ends the pass at once; the flush below reports it.
  // The chunks go to the splitter in pieces of at most limits.long_line bytes, and a line
  // that holds more than that after a piece goes on as a long record.
  for (std::string_view chunk; !work.failed() && !(chunk = data.peek_chunk()).empty();) {
    data.skip(chunk.size());
    bool more = true;
    // substr clamps the last piece. For example, a chunk of 10000 bytes with long_line 4096 gives
    // pieces of 4096, 4096 and 1808 bytes at 0, 4096 and 8192.
    for (std::size_t at = 0; more && at < chunk.size(); at += limits.long_line) {
      // Spilling before the next piece bounds what the splitter holds to about two pieces, however
      // long the line.
      if (splitter.held() > limits.long_line) splitter.spill(work);
      const std::string_view piece = chunk.substr(at, limits.long_line);
      if (csv) {
#if defined(__SSE2__)
        if (csv_blocks) {
          more = splitter.take_csv_blocks(piece, *csv_blocks, code_page, work);
          // continue keeps the CSV piece from also going through take_csv below.
          continue;
        }
#endif
        more = splitter.take_csv(piece, actions, next, work);
      } else if (!heading.delimiter_sequence.empty()) {
        more = splitter.take_sequence(piece, work);
      } else
#if defined(__SSE2__)
          if (blocks) {
        more = splitter.take_blocks(piece, *blocks, code_page, *fast, work);
      } else
#endif
          if (fast) {
        more = splitter.take_fast(piece, *fast, work);
      } else {
        more = splitter.take(piece, actions, next, work);
      }
    }
    // The record limit stopped the pass, and the rest of the data stays unread.
    if (!more) {
      limit_reached = true;
      break;
    }
  }
  // At the limit the held line is the unwritten one, so it is not finished and no open quote is
  // reported.
  if (!limit_reached) {
    if (data.error()) return platform::Failure{"", platform::ExitStatus::Failure};
    splitter.finish(work);
    if (splitter.open_quote_line() > 0) return open_quote(splitter.open_quote_line());
  }
  if (long_records != nullptr) *long_records = splitter.long_records() > 0;
  // The flush also reports a write failure that ended the loop early through work.failed().
  if (!work.flush()) return platform::Failure{"", platform::ExitStatus::Failure};
  return splitter.records();
}

}  // namespace kavrile7
