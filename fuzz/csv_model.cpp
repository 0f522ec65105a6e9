// SPDX-License-Identifier: MIT
#include "fuzz/csv_model.h"

#include "text/sjis_scanner.h"

namespace fuzz {

CsvReading read_csv(std::string_view text, std::optional<unsigned char> delimiter,
                    std::string_view sequence, const text::CodePage& code_page) {
  // AfterQuote follows a quote inside a quoted field, which is either the first of a doubled quote
  // or the closing one.
  enum class At { Start, Plain, Quoted, AfterQuote };
  text::SjisScanner scanner(code_page, /*control_marking=*/true);
  CsvReading reading;
  CsvRecord record;
  bool has_bytes = false;
  At at = At::Start;
  std::int64_t line = 1;
  bool inside = false;  // before the byte being read
  // Each field records whether a double-byte character was open before its first byte.
  auto new_field = [&] { record.push_back({"", inside}); };
  new_field();
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    const auto b = static_cast<unsigned char>(ch);
    const text::ByteClass cls = scanner.classify(b);
    const bool quote = b == '"' && cls == text::ByteClass::Single;
    bool delimits = false;
    if (at != At::Quoted) {
      if (!sequence.empty()) {
        delimits = text.substr(i).starts_with(sequence);
      } else {
        // Comparing below Lead keeps a trail byte equal to the delimiter from splitting a field.
        delimits = delimiter && b == *delimiter && cls < text::ByteClass::Lead;
      }
    }
    // Line ends inside quotes are counted too, so open_quote_line names the file's real line.
    if (b == '\n') ++line;
    if (b == '\n' && at != At::Quoted) {
      // A line with no bytes becomes a record with no fields, not a record with one empty field.
      reading.records.push_back(has_bytes ? record : CsvRecord{});
      inside = scanner.inside();
      record.clear();
      new_field();
      has_bytes = false;
      at = At::Start;
      continue;
    }
    has_bytes = true;
    if (delimits) {
      // The delimiter's remaining bytes pass through the scanner so its state stays in step, and i
      // skips past them.
      for (std::size_t k = 1; k < sequence.size(); ++k) scanner.classify(static_cast<unsigned char>(text[++i]));
      inside = scanner.inside();
      new_field();
      at = At::Start;
      continue;
    }
    switch (at) {
      case At::Start:
        if (quote) {
          at = At::Quoted;
          // Each opening quote overwrites the line. The value is cleared at the end unless the
          // text leaves the quote open.
          reading.open_quote_line = line;
        } else {
          record.back().text += ch;
          at = At::Plain;
        }
        break;
      case At::Plain:
        record.back().text += ch;
        break;
      case At::Quoted:
        if (quote) {
          at = At::AfterQuote;
        } else {
          record.back().text += ch;
        }
        break;
      case At::AfterQuote:
        record.back().text += ch;
        // For example, "a""b" reads as a"b; any other byte after the closing quote is kept as
        // plain text.
        at = quote ? At::Quoted : At::Plain;
        break;
    }
    inside = scanner.inside();
  }
  // When a quote is left open, the record being read is dropped and open_quote_line is kept.
  if (at == At::Quoted) return reading;
  reading.open_quote_line = 0;
  if (has_bytes) reading.records.push_back(record);
  return reading;
}

}  // namespace fuzz
