// SPDX-License-Identifier: MIT
#include "formatter/pass_bytes.h"

namespace kavrile7::split {

ActionTable make_actions(const HeadingSpec& heading) {
  ActionTable t{};
  for (int state = 0; state < text::kScannerStates; ++state) {
    const bool below_lead = state == 0 || state == 1;
    const bool single = state == 1;
    for (int b = 0; b < 256; ++b) {
      Action a = kData;
      // With a delimiter_sequence set, no single byte is a delimiter here. The delimiter is tested
      // first and only in states 0 and 1, so a delimiter byte inside a double-byte character stays
      // data.
      if (below_lead && b == heading.delimiter && heading.delimiter_sequence.empty()) {
        a = kDelimiter;
      } else if (heading.quote_mode && b == '"' && single) {
        a = kDrop;
      } else if (heading.csv != text::CsvMode::Off && b == '"' && single) {
        a = kQuote;
      } else if (b == '\n') {
        a = kLineEnd;
      } else if (b == kFieldTerminator) {
        a = kVerticalTab;
      }
      t[state][b] = a;
    }
  }
  return t;
}

std::optional<FastFlags> make_fast_flags(const HeadingSpec& heading, const text::CodePage& cp) {
  const std::uint8_t d = cp.sets[heading.delimiter];
  const bool delimiter_acts = d & (text::kPrintable | text::kKana | text::kControl);
  // No flags are built when the delimiter's byte is in none of the printable, kana, control or
  // lead sets. A delimiter that is only a lead byte gets flags but is not marked special.
  if (!delimiter_acts && !(d & text::kLead)) return std::nullopt;
  FastFlags f;
  for (int b = 0; b < 256; ++b) {
    // No code page has a lead byte below 80, which the word test below relies on.
    if (cp.sets[b] & text::kLead) f.flags[b] |= kLeadByte;
    if (cp.sets[b] & text::kTrail) f.flags[b] |= kTrailByte;
  }
  auto special = [&f](unsigned char b) {
    f.flags[b] |= kSpecial;
    // Only bytes below 80 get a word pattern, since no lead byte lies there.
    if (b < 0x80) f.special_words[f.special_count++] = kOnes * b;
  };
  special('\n');
  special(static_cast<unsigned char>(kFieldTerminator));
  if (delimiter_acts) special(heading.delimiter);
  if (heading.quote_mode) special('"');
  return f;
}

#if defined(__SSE2__)
// A delimited record keeps a data byte 0B as it is, so there 0B needs no look unless it
// is the delimiter.
std::optional<BlockSets> make_block_sets(const FastFlags& fast, const text::CodePage& cp,
                                         unsigned char delimiter, RecordForm form) {
  if (!cp.leads_are_trails) return std::nullopt;
  BlockSets sets;
  std::size_t count = 0;
  for (int b = 0; b < 256; ++b) {
    const bool kept_as_is =
        form == RecordForm::Delimited && b == kFieldTerminator && b != delimiter;
    if ((fast.flags[b] & kSpecial) && !kept_as_is) {
      sets.specials[count++] = static_cast<unsigned char>(b);
    }
  }
  // The unused slots repeat the first special, so comparing against every slot finds no byte
  // beyond the real ones. For example, a terminated form with a tab delimiter fills the rest with
  // LF.
  for (std::size_t i = count; i < sets.specials.size(); ++i) sets.specials[i] = sets.specials[0];
  return sets;
}

std::optional<BlockSets> make_csv_block_sets(const FastFlags& fast, const text::CodePage& cp,
                                             unsigned char delimiter, RecordForm form) {
  if (!cp.leads_are_trails) return std::nullopt;
  BlockSets sets;
  std::size_t count = 0;
  const unsigned char kinds[] = {
      '\n', '"', form == RecordForm::Terminated ? static_cast<unsigned char>(kFieldTerminator)
                                                : static_cast<unsigned char>('\r')};
  for (const unsigned char b : kinds) sets.specials[count++] = b;
  // The delimiter is not added again when it equals the third kind, such as a delimiter of 0B in
  // the terminated form.
  if (delimiter != sets.specials[2]) sets.specials[count++] = delimiter;
  sets.delimiter_is_data = !(fast.flags[delimiter] & kSpecial);
  for (std::size_t i = count; i < sets.specials.size(); ++i) sets.specials[i] = sets.specials[0];
  return sets;
}
#endif  // __SSE2__

}  // namespace kavrile7::split
