// SPDX-License-Identifier: MIT
// Fuzzes the formatter's listing: the data pass in both of its record forms (the lines
// of plain output, and the work file that the ruled pages read back), then the ruled pages
// over that work file. The front of the input makes a small heading line and
// format file; the rest is the data file.
//
// Input: item count, one byte per item (output flag, width), output-order bytes, then
// delimiter code, lines per page, date kind, border kind, record limit, mode, read size,
// code page, the passes' limits (now and then tiny, so that lines and records take the
// long paths: the same listing) and the reading of the fields (KAV_CSV off, 1 or header);
// then the data file. The column names are made in the code page's
// characters once it is picked, and under UTF-8 (wide or narrow ambiguous characters,
// clusters measured by their characters or as clusters)
// the frame lines and the date are in UTF-8, as the programs write them.

#include <cstdint>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "formatter/data_pass.h"
#include "formatter/date_text.h"
#include "formatter/format_file.h"
#include "formatter/frame_lines.h"
#include "formatter/heading_file.h"
#include "formatter/messages.h"
#include "formatter/plain_lines.h"
#include "formatter/ruled_pages.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/listing_model.h"
#include "fuzz/ruled_check.h"
#include "platform/text_stream.h"
#include "text/cells.h"

namespace {

using fuzz::check;

// The items of a small format file: up to eight, with at least one output item and the
// output orders a permutation of 1 to the number of output items.
struct Items {
  std::vector<bool> output;
  std::vector<int> widths;  // odd widths are made even by the formatter
  std::vector<int> orders;  // of the output items, in item order
};

Items pick_items(fuzz::FuzzInput& in) {
  const unsigned item_count = 1 + in.pick(8);
  Items items;
  items.output.resize(item_count);
  items.widths.resize(item_count);
  unsigned outputs = 0;
  for (unsigned k = 0; k < item_count; ++k) {
    const std::uint8_t b = in.byte();
    items.output[k] = (b & 1) != 0 || (k == 0 && item_count == 1);
    items.widths[k] = 1 + (b >> 1) % 9;
    if (items.output[k]) ++outputs;
  }
  if (outputs == 0) {
    items.output[0] = true;
    outputs = 1;
  }
  items.orders.resize(outputs);
  for (unsigned j = 0; j < outputs; ++j) items.orders[j] = static_cast<int>(j) + 1;
  for (unsigned j = outputs; j > 1; --j) std::swap(items.orders[j - 1], items.orders[in.pick(j)]);
  return items;
}

// The format file of items, with names in the code page's characters, some of them cut
// by the narrower columns.
std::string make_format_file(const Items& items, const text::CodePage& code_page) {
  // Under a byte-per-cell code page half-width letters and the double-byte 項 (8D 80).
  // Under UTF-8 a letter first, then 項目, 𠮷野家 (U+20BB7 is beyond code page 932),
  // Cafe with a combining acute accent, 한글, the ambiguous ±§ (four cells or two), a
  // family of three emoji joined by U+200D, and a flag with a keycap.
  constexpr const char* kUtf8Names[] = {
      "\xE9\xA0\x85\xE7\x9B\xAE",
      "\xF0\xA0\xAE\xB7\xE9\x87\x8E\xE5\xAE\xB6",
      "Cafe\xCC\x81",
      "\xED\x95\x9C\xEA\xB8\x80",
      "\xC2\xB1\xC2\xA7",
      "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7",
      "\xF0\x9F\x87\xAF\xF0\x9F\x87\xB5\x31\xEF\xB8\x8F\xE2\x83\xA3"};
  std::string file;
  unsigned j = 0;
  for (std::size_t k = 0; k < items.output.size(); ++k) {
    if (code_page.unicode) {
      file += k == 0 ? "A" : kUtf8Names[k - 1];
    } else {
      file += k % 2 == 0 ? std::string(1, static_cast<char>('A' + k)) : "\x8D\x80";
    }
    file += items.output[k] ? "\tC\t" : "\tE\t";
    file += std::to_string(items.widths[k]) + '\t';
    file += items.output[k] ? std::to_string(items.orders[j++]) : "X";
    file += '\n';
  }
  return file;
}

std::string make_heading_line(fuzz::FuzzInput& in) {
  // The named codes, printable and control bytes, a half-width kana, a lead byte and a
  // byte that is only ever a trail byte.
  constexpr const char* kCodes[] = {"t", "s",    "c",    "q",    "|",   ";",
                                    "a", "\x7F", "\xB1", "\x82", "\x40"};
  // No date, two dates in digits, and one in kanji.
  constexpr const char* kDateKinds[] = {"N", "S", "R", "D"};
  const char* code = kCodes[in.pick(sizeof kCodes / sizeof kCodes[0])];
  std::string line = "LIST " + std::to_string(1 + in.pick(12)) + ' ' + code;
  line += ' ';
  line += kDateKinds[in.pick(4)];
  line += in.pick(2) == 0 ? " R" : " B";
  if (in.pick(4) == 0) line += ' ' + std::to_string(static_cast<int>(in.pick(8)) - 2);
  return line + '\n';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput in(data, size);
  const Items picked_items = pick_items(in);
  const std::string heading_line = make_heading_line(in);
  const bool mode_p = in.pick(2) == 0;
  const std::size_t read_size = fuzz::pick_read_size(in);
  const text::CodePage& code_page = fuzz::pick_code_page(in);
  kavrile7::PassLimits limits;
  if (in.pick(2) == 0) {
    limits.long_line = 1 + in.pick(64);
    limits.record = 1 + in.pick(256);
    limits.window = 8 + in.pick(56);
  }
  constexpr text::CsvMode kCsvModes[] = {text::CsvMode::Off, text::CsvMode::Off,
                                         text::CsvMode::Rfc4180, text::CsvMode::Rfc4180Header};
  const text::CsvMode csv = kCsvModes[in.pick(4)];
  const std::string data_file = in.rest();
  const std::string format_file = make_format_file(picked_items, code_page);

  const platform::Outcome<kavrile7::HeadingSpec> heading =
      kavrile7::parse_heading_line(heading_line, text::code_page_by_number(932), csv);
  check(heading.ok(), "the generated heading line is valid");
  platform::StringSource format_source(format_file);
  platform::ByteReader format_reader(format_source, platform::FileMode::Text);
  const auto items = kavrile7::read_item_specs(format_reader);
  check(items.ok(), "the generated format file is valid");
  const platform::Outcome<kavrile7::ColumnLayout> layout =
      kavrile7::build_column_layout(items.value(), code_page);
  check(layout.ok(), "the generated layout is valid");
  const kavrile7::FrameLines frames =
      kavrile7::build_frame_lines(layout.value(), heading.value().border_kind, code_page);
  std::tm clock{};
  clock.tm_year = 102;
  clock.tm_mon = 2;
  clock.tm_mday = 8;
  const std::string date_text =
      text::own_text(code_page, kavrile7::build_date_text(heading.value().date_kind, clock));

  // The data pass, from the data file read in pieces of read_size bytes.
  platform::StringSource data_source(data_file, read_size);
  platform::ByteReader data_reader(data_source, platform::FileMode::Text);
  platform::StringSink work_sink;
  platform::ByteWriter work_writer(work_sink, platform::FileMode::Binary);
  bool long_records = false;
  const platform::Outcome<std::int64_t> count = kavrile7::run_data_pass(
      data_reader, heading.value(), layout.value(), code_page, work_writer,
      kavrile7::RecordForm::Terminated, kavrile7::DataPassLoop::Fastest, limits, &long_records);
  std::int64_t open_quote_line = 0;
  const std::vector<fuzz::Record> records = fuzz::model_records(
      fuzz::text_mode(data_file), heading.value(), layout.value(), code_page, &open_quote_line);
  if (open_quote_line > 0) {
    check(!count.ok() && count.failure().message == kavrile7::open_quote(open_quote_line).message,
          "a quote left open fails the data pass, naming the line where its field began");
    return 0;
  }
  check(count.ok(), "the data pass accepts any bytes");
  check(count.value() == static_cast<std::int64_t>(records.size()),
        "one record for every line with a byte before its end, up to the record limit");

  // Plain output: the data pass writes the printed lines (long ones in the long form), and
  // the output pass gives each the fields of its line in output order, byte for byte.
  {
    platform::StringSource plain_source(data_file, read_size);
    platform::ByteReader plain_reader(plain_source, platform::FileMode::Text);
    platform::StringSink lines_sink;
    platform::ByteWriter lines(lines_sink, platform::FileMode::Binary);
    bool long_lines = false;
    const platform::Outcome<std::int64_t> lines_count = kavrile7::run_data_pass(
        plain_reader, heading.value(), layout.value(), code_page, lines,
        kavrile7::RecordForm::Delimited, kavrile7::DataPassLoop::Fastest, limits, &long_lines);
    check(lines_count.ok() && lines.flush() && lines_count.value() == count.value(),
          "the plain lines are written, one for every record");
    platform::StringSource lines_source(lines_sink.bytes(), read_size);
    platform::ByteReader lines_reader(lines_source, platform::FileMode::Binary);
    platform::StringSink plain_sink;
    platform::ByteWriter plain(plain_sink, platform::FileMode::Text);
    check(kavrile7::copy_plain_lines(heading.value(), layout.value(), lines_reader, plain,
                                     long_lines, limits) &&
              plain.flush(),
          "the plain output is written");
    std::string text;
    check(fuzz::strip_written_crs(plain_sink.bytes(), text), "every LF is written as CR LF");
    check(text == fuzz::model_plain_output(records, heading.value().delimiter,
                                           layout.value().column_count, csv != text::CsvMode::Off),
          "the plain output holds the fields of every line, nothing lost, nothing invented");
  }

  // Ruled pages.
  {
    platform::StringSource work_source(work_sink.bytes(), read_size);
    platform::ByteReader work_reader(work_source, platform::FileMode::Binary);
    platform::StringSink out_sink;
    platform::ByteWriter out(out_sink, platform::FileMode::Text);
    const kavrile7::PageSetup setup{mode_p, heading.value(), date_text,   layout.value(),
                                    frames, code_page,       long_records};
    check(kavrile7::write_ruled_pages(setup, count.value(), work_reader, out, limits) &&
              out.flush(),
          "the ruled pages are written");
    fuzz::check_ruled_listing(out_sink.bytes(), setup, records);
  }
  return 0;
}
