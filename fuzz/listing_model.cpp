// SPDX-License-Identifier: MIT
#include "fuzz/listing_model.h"

#include <algorithm>
#include <cstdint>

#include "fuzz/csv_model.h"
#include "text/sjis_scanner.h"

namespace fuzz {
namespace {

// The record of one line, given its fields (at most 100).
Record record_of_line(const std::vector<std::string>& fields,
                      const kavrile7::ColumnLayout& layout) {
  const int field_count = static_cast<int>(fields.size());
  // Output items in item order: the field each reads and the column it goes to.
  std::vector<int> field_of_output;
  for (int k = 0; k < layout.item_count; ++k) {
    if (layout.item_is_output[k]) field_of_output.push_back(k);
  }
  // Output fields ended by a delimiter: those before the line's last field.
  int closed = 0;
  while (closed < layout.column_count && field_of_output[closed] < field_count - 1) ++closed;
  // The open field's output item, or the next one the line did not reach, counts too.
  const int reached = std::min(closed + 1, layout.column_count);

  Record columns;
  for (int j = 0; j < reached; ++j) {
    const auto column = static_cast<std::size_t>(layout.output_item_order[j] - 1);
    if (columns.size() <= column) columns.resize(column + 1);
    const int k = field_of_output[j];
    if (k < field_count) columns[column] = fields[static_cast<std::size_t>(k)];
  }
  return columns;
}

}  // namespace

std::vector<Record> model_records(std::string_view text, const kavrile7::HeadingSpec& heading,
                                  const kavrile7::ColumnLayout& layout,
                                  const text::CodePage& code_page,
                                  std::int64_t* open_quote_line) {
  constexpr std::size_t kMaxFields = 100;
  if (open_quote_line != nullptr) *open_quote_line = 0;
  if (heading.csv != text::CsvMode::Off) {
    const CsvReading reading =
        read_csv(text, heading.delimiter, heading.delimiter_sequence, code_page);
    std::vector<Record> records;
    bool header = heading.csv == text::CsvMode::Rfc4180Header;
    std::int64_t lines = 0;
    for (const CsvRecord& csv_record : reading.records) {
      if (header && !csv_record.empty()) {
        header = false;  // the header row counts for nothing; empty records before it count
        continue;
      }
      ++lines;
      if (heading.record_limit && *heading.record_limit < lines) return records;
      if (csv_record.empty()) continue;
      std::vector<std::string> fields;
      for (const CsvField& field : csv_record) {
        if (fields.size() > kMaxFields) break;
        fields.push_back(fields.size() < kMaxFields ? field.text : std::string());
      }
      records.push_back(record_of_line(fields, layout));
    }
    const bool past_limit = heading.record_limit && lines >= *heading.record_limit;
    if (open_quote_line != nullptr && !past_limit) *open_quote_line = reading.open_quote_line;
    return records;
  }
  text::SjisScanner scanner(code_page, /*control_marking=*/true);
  std::vector<Record> records;
  std::vector<std::string> fields(1);
  bool has_bytes = false;
  std::int64_t lines = 0;

  // Ends the current line; false when it exceeds the record limit.
  auto end_line = [&]() {
    ++lines;
    if (heading.record_limit && *heading.record_limit < lines) return false;
    if (has_bytes) records.push_back(record_of_line(fields, layout));
    fields.assign(1, std::string());
    has_bytes = false;
    return true;
  };

  for (const char ch : text) {
    const auto b = static_cast<unsigned char>(ch);
    const text::ByteClass cls = scanner.classify(b);
    if (cls < text::ByteClass::Lead && b == heading.delimiter) {
      has_bytes = true;
      // The 100th delimiter opens a 101st field that never receives a byte; later
      // delimiters are ignored.
      if (fields.size() <= kMaxFields) fields.emplace_back();
    } else if (heading.quote_mode && b == '"' && cls == text::ByteClass::Single) {
      has_bytes = true;
    } else if (b == '\n') {
      if (!end_line()) return records;
    } else {
      has_bytes = true;
      if (fields.size() <= kMaxFields) fields.back() += ch;
    }
  }
  if (has_bytes) end_line();
  return records;
}

std::string model_plain_output(const std::vector<Record>& records, unsigned char delimiter,
                               int column_count, bool csv) {
  std::string out;
  for (const Record& record : records) {
    const bool full = static_cast<int>(record.size()) == column_count;
    for (std::size_t c = 0; c < record.size(); ++c) {
      const std::string& text = record[c];
      if (csv && column_count == 1 && text.empty()) {
        out += "\"\"";  // an empty line would be no record
      } else if (csv && text.find_first_of(std::string("\"\r\n") + static_cast<char>(delimiter)) !=
                     std::string::npos) {
        out += '"';
        for (const char ch : text) out += ch == '"' ? std::string("\"\"") : std::string(1, ch);
        out += '"';
      } else {
        out += text;
      }
      if (!full || c + 1 < record.size()) out += static_cast<char>(delimiter);
    }
    out += '\n';
  }
  return out;
}

}  // namespace fuzz
