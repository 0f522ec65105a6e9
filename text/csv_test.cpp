// SPDX-License-Identifier: MIT
#include "text/csv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/csv_setting.h"

namespace text {
namespace {

// Each accepted value sits beside near misses, such as a space on either side, a leading zero, a
// longer word and a non-ASCII byte sequence, which must all come back as Off with known false.
TEST(CsvSettingTest, AcceptedValues) {
  const struct {
    const char* value;
    CsvMode mode;
    bool known;
  } cases[] = {
      {nullptr, CsvMode::Off, true},   {"", CsvMode::Off, true},
      {"0", CsvMode::Off, true},       {"1", CsvMode::Rfc4180, true},
      {"header", CsvMode::Rfc4180Header, true}, {"HEADER", CsvMode::Rfc4180Header, true},
      {"Header", CsvMode::Rfc4180Header, true}, {"2", CsvMode::Off, false},
      {" 1", CsvMode::Off, false},     {"1 ", CsvMode::Off, false},
      {"01", CsvMode::Off, false},     {"yes", CsvMode::Off, false},
      {"headers", CsvMode::Off, false}, {"\xEF\xBC\x91", CsvMode::Off, false},  // full-width 1
  };
  for (const auto& c : cases) {
    // A failure names its case; a null value is traced as "(unset)" instead of being passed as a
    // string.
    SCOPED_TRACE(c.value ? c.value : "(unset)");
    const CsvSetting setting = csv_from_setting(c.value);
    EXPECT_EQ(setting.mode, c.mode);
    EXPECT_EQ(setting.known, c.known);
  }
}

// The fields of one record of plain ASCII through the reading's steps: quote, comma and LF
// as the structure, every other byte data.
std::vector<std::string> read_record(const std::string& bytes) {
  // The reading starts with one empty field so that the first kept byte has a field to join, and
  // an empty input gives one empty field.
  std::vector<std::string> fields(1);
  CsvState state = CsvState::FieldStart;
  for (const char c : bytes) {
    const CsvByte kind = c == '"'   ? CsvByte::Quote
                         : c == ',' ? CsvByte::Delimiter
                         : c == '\n' ? CsvByte::LineEnd
                                     : CsvByte::Data;
    const CsvStep step = csv_step(state, kind);
    state = step.next;
    // Drop appends nothing, so enclosing quotes vanish; a doubled quote keeps only its second
    // quote.
    if (step.action == CsvAction::Keep) fields.back() += c;
    if (step.action == CsvAction::EndField) fields.emplace_back();
    // Reading stops at the first line end, so later bytes are ignored; input without one ends the
    // record where the bytes end.
    if (step.action == CsvAction::EndRecord) break;
  }
  return fields;
}

// Case "\"ab\"c\"d\n" traced: the opening quote is dropped, a and b are kept, the closing quote is
// dropped into QuoteInQuoted, c moves to Unquoted, and the next quote and d are kept as text,
// giving abc"d.
TEST(CsvTest, FieldsAsSpreadsheetsWriteThem) {
  const struct {
    const char* bytes;
    std::vector<std::string> fields;
  } cases[] = {
      {"a,b\n", {"a", "b"}},
      {"\"a,b\",c\n", {"a,b", "c"}},
      {"\"Say \"\"hi\"\"\"\n", {"Say \"hi\""}},
      {"\"two\nlines\",x\n", {"two\nlines", "x"}},
      {"\"\",\"\"\n", {"", ""}},
      {"a\"b\",c\n", {"a\"b\"", "c"}},   // a quote inside an unquoted field is text
      {"\"ab\"cd,e\n", {"abcd", "e"}},    // text after the closing quote joins the field
      {"\"ab\"c\"d\n", {"abc\"d"}},
      {"\"\"\"\"\n", {"\""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(read_record(c.bytes), c.fields);
  }
}

}  // namespace
}  // namespace text
