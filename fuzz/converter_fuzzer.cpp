// SPDX-License-Identifier: MIT
// Fuzzes the converter's three modes over any text, read in pieces of any size and
// written in text mode, as the program does.
//
// Input: mode, delimiter code, read size, code page, CSV reading; then the text file. Under
// a CSV reading mode 2 is held to its promise: the output, read as the formatter reads
// it, gives the records of the input, each field converted. The checks
// follow the bytes of a byte-per-cell code page, so UTF-8 is not among the code pages;
// UTF-8 is held to code page 932 instead: the UTF-8 form of the text's whole characters,
// converted under UTF-8, gives the UTF-8 form of what code page 932 gives for them.

#include <cstdint>
#include <string>

#include "fullwidth/command_line.h"
#include "fullwidth/converter.h"
#include "fuzz/csv_model.h"
#include "fuzz/fuzz_support.h"
#include "platform/text_stream.h"
#include "text/cp932_unicode.h"
#include "text/full_width.h"
#include "text/sjis_scanner.h"

namespace {

using fullwidth::ConverterMode;
using fuzz::check;

constexpr char kFullWidthSpace[] = "\x81\x40";

// Modes 1 and 2. Walks input and output side by side: each input byte must appear either
// as itself or as the two bytes of its full-width form, and the full-width form exactly
// where the mode converts: a byte classed Single, with a full-width form, in mode 1
// before the first TAB of its line, in mode 2 neither the delimiter nor (quote mode) a
// double quote. Every output pair of the conversion therefore decodes back to its input
// byte, and nothing is dropped or added.
void check_full_width(const std::string& input, const std::string& output,
                      const fullwidth::ConverterSettings& settings,
                      const text::CodePage& code_page) {
  text::SjisScanner scanner(code_page, /*control_marking=*/false);
  bool first_field = true;
  std::size_t o = 0;
  for (const char ch : input) {
    const auto b = static_cast<unsigned char>(ch);
    const text::ByteClass cls = scanner.classify(b);
    const std::uint16_t full = text::to_full_width(code_page, b);
    bool converts = cls == text::ByteClass::Single && full >= 0x100;
    if (settings.mode == ConverterMode::ItemNames) {
      converts = converts && first_field && b != '\t';
      if (b == '\t') first_field = false;
      if (b == '\n') first_field = true;
    } else {
      converts = converts && b != settings.delimiter && !(settings.quote_mode && b == '"');
    }
    if (converts) {
      check(o + 2 <= output.size() && static_cast<unsigned char>(output[o]) == full >> 8 &&
                static_cast<unsigned char>(output[o + 1]) == (full & 0xFF),
            "a converted byte is written as its full-width form");
      o += 2;
    } else {
      check(o < output.size() && output[o] == ch, "every other byte is copied unchanged");
      ++o;
    }
  }
  check(o == output.size(), "nothing is added at the end");
}

// Mode 3. Replacing every full-width space that the pass wrote by two half-width spaces
// gives the input back exactly, and no two half-width spaces are left side by side.
// Without a full-width space in the code page, the text is copied.
void check_spaces(const std::string& input, const std::string& output,
                  const text::CodePage& code_page) {
  if (!code_page.has_full_width) {
    check(output == input, "a code page without full-width forms copies the text");
    return;
  }
  std::size_t i = 0;
  std::size_t o = 0;
  while (i < input.size()) {
    if (o < output.size() && output[o] == input[i]) {
      ++i;
      ++o;
    } else if (input.compare(i, 2, "  ") == 0 && output.compare(o, 2, kFullWidthSpace) == 0) {
      i += 2;
      o += 2;
    } else {
      check(false, "the output is the input with pairs of spaces made full-width");
    }
  }
  check(o == output.size(), "nothing is added at the end");

  text::SjisScanner scanner(code_page, /*control_marking=*/false);
  bool space_before = false;
  for (const char ch : output) {
    const bool space =
        scanner.classify(static_cast<unsigned char>(ch)) == text::ByteClass::Single && ch == ' ';
    check(!(space && space_before), "no pair of half-width spaces is left");
    space_before = space;
  }
}

// The text's whole characters of code page 932: its single-byte characters and the
// double-byte ones that the code page has; every other byte is left out.
std::string whole_characters(const std::string& text_bytes) {
  std::string whole;
  for (std::size_t i = 0; i < text_bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(text_bytes[i]);
    if (text::cp932_code_point(b, 0) != 0 || b == 0) {
      whole += static_cast<char>(b);
    } else if (i + 1 < text_bytes.size() &&
               text::cp932_code_point(b, static_cast<unsigned char>(text_bytes[i + 1])) != 0) {
      whole.append(text_bytes, i, 2);
      ++i;
    }
  }
  return whole;
}

// What the converter writes for text under the code page, as the program writes it, and
// the message of a failure (a quote left open under a CSV reading).
struct Converted {
  std::string bytes;
  std::string failure;
};
Converted converted(const fullwidth::ConverterSettings& settings, const text::CodePage& code_page,
                    const std::string& text_bytes, std::size_t read_size) {
  platform::StringSource source(text_bytes, read_size);
  platform::StringSink sink;
  platform::ByteWriter out(sink, platform::FileMode::Text);
  const auto failure = fullwidth::convert_text(settings, code_page, source, out);
  check(out.flush(), "every text is converted");
  check(!failure || (settings.csv && !failure->message.empty()),
        "only a quote left open fails a conversion, with a message");
  return {sink.bytes(), failure ? failure->message : std::string()};
}

// Mode 2 under a CSV reading: the records of the output are those of the input, each
// field's text converted where it stands (a byte with a full-width form, where no
// double-byte character is open, in its full-width form), a quote left open at the same
// line.
void check_csv_fields(const std::string& input, const std::string& output,
                      const fullwidth::ConverterSettings& settings,
                      const text::CodePage& code_page) {
  const fuzz::CsvReading before = fuzz::read_csv(input, settings.delimiter, "", code_page);
  const fuzz::CsvReading after = fuzz::read_csv(output, settings.delimiter, "", code_page);
  check(after.open_quote_line == before.open_quote_line,
        "a quote left open stays open at the line where it began");
  check(after.records.size() == before.records.size(), "the same number of records");
  for (std::size_t r = 0; r < before.records.size(); ++r) {
    const fuzz::CsvRecord& in_record = before.records[r];
    const fuzz::CsvRecord& out_record = after.records[r];
    check(out_record.size() == in_record.size(), "the same number of fields in each record");
    for (std::size_t f = 0; f < in_record.size(); ++f) {
      std::string expected;
      bool inside = in_record[f].inside_at_start;
      for (const char ch : in_record[f].text) {
        const auto b = static_cast<unsigned char>(ch);
        const std::uint16_t full = text::to_full_width(code_page, b);
        if (!inside && full >= 0x100) {
          expected += static_cast<char>(full >> 8);
          expected += static_cast<char>(full & 0xFF);
        } else {
          expected += ch;
        }
        inside = text::inside_after(code_page, inside, b);
      }
      check(out_record[f].text == expected, "each field's text is converted, and only that");
    }
  }
}

void check_utf8_twin(const fullwidth::ConverterSettings& settings, const std::string& file,
                     std::size_t read_size) {
  const std::string whole = whole_characters(file);
  const Converted sjis = converted(settings, text::code_page_by_number(932), whole, read_size);
  const Converted utf8 = converted(settings, text::code_page_by_number(65001),
                                   text::utf8_from_cp932(whole), read_size);
  check(utf8.bytes == text::utf8_from_cp932(sjis.bytes) && utf8.failure == sjis.failure,
        "under UTF-8 the text gives the UTF-8 form of its code page 932 output");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput in(data, size);
  const std::string mode(1, static_cast<char>('1' + in.pick(3)));
  constexpr const char* kCodes[] = {"t", "s", "c", "q", "p", "l", "r", "x"};
  const char* code = kCodes[in.pick(sizeof kCodes / sizeof kCodes[0])];
  const std::size_t read_size = fuzz::pick_read_size(in);
  const text::CodePage& code_page = fuzz::pick_byte_code_page(in);
  const bool csv = in.pick(3) == 0;
  const std::string file = in.rest();

  const char* const argv[] = {"Kavzuno7", mode.c_str(), code, "text.txt", nullptr};
  platform::Outcome<fullwidth::ConverterSettings> settings =
      fullwidth::parse_command_line(4, argv);
  check(settings.ok(), "three arguments are a command line");
  if (csv) {
    settings.value().csv = true;
    settings.value().quote_mode = false;
  }

  const Converted result = converted(settings.value(), code_page, file, read_size);
  std::string output;
  check(fuzz::strip_written_crs(result.bytes, output), "every LF is written as CR LF");

  if (code_page.number == 932) check_utf8_twin(settings.value(), file, read_size);

  const std::string input = fuzz::text_mode(file);
  if (csv && settings.value().mode == ConverterMode::Fields) {
    check_csv_fields(input, output, settings.value(), code_page);
    const std::int64_t open = fuzz::read_csv(input, settings.value().delimiter, "", code_page).open_quote_line;
    check((open > 0) == !result.failure.empty() &&
              (open == 0 || result.failure.find(std::to_string(open)) != std::string::npos),
          "a quote left open fails the conversion, naming its line");
    if (!code_page.has_full_width) check(output == input, "without full-width forms the text is copied");
  } else if (settings.value().mode == ConverterMode::SpaceCorrection) {
    check_spaces(input, output, code_page);
  } else {
    check_full_width(input, output, settings.value(), code_page);
  }
  return 0;
}
