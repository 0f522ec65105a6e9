// SPDX-License-Identifier: MIT
#include "formatter/plain_lines.h"

#include <cstring>
#include <string_view>

#include "formatter/long_record.h"
#include "formatter/quoted_fields.h"

namespace kavrile7 {
namespace {

// Writes the text [begin, end) of the work file as a field of a CSV reading's output:
// quoted when it needs to be, which a first reading of it tells.
bool copy_csv_field(std::uint64_t begin, std::uint64_t end, const HeadingSpec& heading,
                    const WorkFileRange& range, platform::ByteWriter& out) {
  QuotingCheck check(heading.delimiter, heading.delimiter_sequence);
  TextWindow w;
  for (std::uint64_t from = begin; from < end && !check.needed(); from = w.to) {
    if (!range.read(from, end, w)) return false;
    check.take(w.text);
  }
  if (!check.needed()) return range.copy(begin, end, out);
  out.put('"');
  for (std::uint64_t from = begin; from < end && !out.failed(); from = w.to) {
    if (!range.read(from, end, w)) return false;
    write_quoted_text(w.text, out);
  }
  out.put('"');
  return true;
}

// Writes the line of a long record whose texts spans found.
bool write_long_line(const ColumnSpans& spans, const HeadingSpec& heading,
                     const ColumnLayout& layout, const WorkFileRange& range,
                     platform::ByteWriter& out) {
  const char delimiter = static_cast<char>(heading.delimiter);
  const bool csv = heading.csv != text::CsvMode::Off;
  for (int c = 0; c <= spans.highest; ++c) {
    const bool copied = csv ? copy_csv_field(spans.begin[c], spans.end[c], heading, range, out)
                            : range.copy(spans.begin[c], spans.end[c], out);
    if (!copied) return false;
    // A single empty column, as the short lines write it.
    if (csv && layout.column_count == 1 && spans.begin[c] == spans.end[c]) out.write_as_is("\"\"");
    if (c < layout.column_count - 1) {
      out.write_as_is(heading.delimiter_sequence.empty() ? std::string_view(&delimiter, 1)
                                                         : heading.delimiter_sequence);
    }
  }
  out.write_as_is("\r\n");
  return true;
}

}  // namespace

bool copy_plain_lines(const HeadingSpec& heading, const ColumnLayout& layout,
                      platform::ByteReader& work, platform::ByteWriter& out,
                      bool long_records, const PassLimits& limits) {
  const WorkFileRange range(work, limits.window, heading.csv != text::CsvMode::Off);
  SpanCollector spans(layout);
  bool collecting = false;  // a long record is going by: spans finds its texts
  std::uint64_t offset = 0;  // of the chunk's first byte in the work file
  const char mark = long_record_mark(RecordForm::Delimited);
  for (std::string_view chunk; !out.failed() && !(chunk = work.peek_chunk()).empty();) {
    const char* p = chunk.data();
    const char* const end = p + chunk.size();
    while (p < end && !out.failed()) {
      const auto left = static_cast<std::size_t>(end - p);
      if (collecting) {
        const std::size_t used =
            spans.take(offset + static_cast<std::uint64_t>(p - chunk.data()),
                       std::string_view(p, left));
        if (used > left) break;
        p += used;
        collecting = false;
        if (!write_long_line(spans.spans(), heading, layout, range, out)) return false;
        continue;
      }
      // The mark is a byte that no delimited record holds, so the lines up to it go out
      // whole.
      const auto* at =
          long_records ? static_cast<const char*>(std::memchr(p, mark, left)) : nullptr;
      if (at == nullptr) {
        out.write_as_is(std::string_view(p, left));
        break;
      }
      out.write_as_is(std::string_view(p, static_cast<std::size_t>(at - p)));
      p = at + 1;
      spans.start(offset + static_cast<std::uint64_t>(p - chunk.data()), true);
      collecting = true;
    }
    work.skip(chunk.size());
    offset += chunk.size();
  }
  if (work.error()) return false;
  if (collecting && !out.failed()) {
    spans.finish(offset);
    if (!write_long_line(spans.spans(), heading, layout, range, out)) return false;
  }
  return true;
}

}  // namespace kavrile7
