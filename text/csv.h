// SPDX-License-Identifier: MIT
#ifndef KAV_TEXT_CSV_H_
#define KAV_TEXT_CSV_H_

#include <array>
#include <cstdint>

// The reading of a delimited file as RFC 4180 describes it, and as spreadsheets and
// Python's csv module read what they write: a field that begins with a double quote runs
// to its closing quote, a doubled quote inside it being one quotation mark of its text, and
// delimiters and line ends inside it are text; any other field is read up to the next
// delimiter or line end, its quotes included. What a hand may write besides is read as
// those readers read it: text after a closing quote belongs to the field, as it stands,
// and a quote in the middle of an unquoted field is text. Both programs follow these rules
// one byte at a time; which bytes are quotes, delimiters and line ends (a double-byte
// character that is open makes each of them data) is up to the caller.
namespace text {

// Where the reading stands in the current field.
enum class CsvState : std::uint8_t {
  FieldStart,     // nothing of the field read yet
  Unquoted,       // in a field that did not begin with a quote
  Quoted,         // between a field's opening quote and its closing one
  QuoteInQuoted,  // right after a quote in a quoted field: a closing one, or half a pair
};

// What a byte is to the reading.
enum class CsvByte : std::uint8_t { Data, Quote, Delimiter, LineEnd };

// What becomes of the byte.
enum class CsvAction : std::uint8_t {
  Keep,       // text of the field (a line end, a delimiter or a quote too)
  Drop,       // a quote that only encloses the field's text
  EndField,   // a delimiter that ends the field
  EndRecord,  // a line end that ends the record
};

struct CsvStep {
  CsvState next;
  CsvAction action;
};

namespace csv_detail {
using S = CsvState;
using A = CsvAction;
// [state][byte]: Data, Quote, Delimiter, LineEnd.
inline constexpr std::array<std::array<CsvStep, 4>, 4> kSteps{{
    // FieldStart: a quote opens the field quoted.
    {{{S::Unquoted, A::Keep}, {S::Quoted, A::Drop}, {S::FieldStart, A::EndField},
      {S::FieldStart, A::EndRecord}}},
    // Unquoted: a quote is text.
    {{{S::Unquoted, A::Keep}, {S::Unquoted, A::Keep}, {S::FieldStart, A::EndField},
      {S::FieldStart, A::EndRecord}}},
    // Quoted: everything but a quote is text.
    {{{S::Quoted, A::Keep}, {S::QuoteInQuoted, A::Drop}, {S::Quoted, A::Keep},
      {S::Quoted, A::Keep}}},
    // QuoteInQuoted: a second quote is one of the text; anything else follows the closing
    // quote, data as text of the field as it stands.
    {{{S::Unquoted, A::Keep}, {S::Quoted, A::Keep}, {S::FieldStart, A::EndField},
      {S::FieldStart, A::EndRecord}}},
}};
}  // namespace csv_detail

// The reading's step for one byte.
constexpr CsvStep csv_step(CsvState state, CsvByte byte) {
  return csv_detail::kSteps[static_cast<std::size_t>(state)][static_cast<std::size_t>(byte)];
}

// The state after one data byte or more, for loops that pass runs of data at once.
constexpr CsvState csv_after_data(CsvState state) {
  return csv_step(state, CsvByte::Data).next;
}

}  // namespace text

#endif  // KAV_TEXT_CSV_H_
