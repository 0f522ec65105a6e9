// SPDX-License-Identifier: MIT
#include "fuzz/cell_model.h"

#include "fuzz/fuzz_support.h"
#include "text/clusters.h"
#include "text/unicode_width.h"

namespace fuzz {

ModelCharacter model_character(const text::CodePage& code_page, std::string_view text) {
  const auto b0 = static_cast<unsigned char>(text[0]);
  // Every malformed case falls back to this: one byte, one cell, with no code point under UTF-8
  // and the byte itself as code point under a byte-per-cell page.
  const ModelCharacter single{1, 1, code_page.unicode ? kNoCodePoint : b0};
  if (!code_page.unicode) return single;
  // An ASCII byte is its own code point, but its cells still come from code_point_cells rather
  // than a fixed 1.
  if (b0 < 0x80) return {1, text::code_point_cells(b0, code_page.narrow_ambiguous), b0};

  // The lead byte gives the length and the top bits of the value.
  std::size_t length;
  char32_t c;
  if (b0 >= 0xC0 && b0 <= 0xDF) {
    length = 2;
    c = b0 & 0x1Fu;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3;
    c = b0 & 0x0Fu;
  } else if (b0 >= 0xF0 && b0 <= 0xF7) {
    length = 4;
    c = b0 & 0x07u;
  } else {
    return single;  // a continuation byte, or F8 to FF
  }
  // A sequence cut short by the end of text is read as its lead byte alone, so the next call
  // starts at the byte after it.
  if (text.size() < length) return single;
  for (std::size_t i = 1; i < length; ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if ((b & 0xC0) != 0x80) return single;
    // Each continuation byte adds six bits: E3 81 82 gives 3, then 0xC1, then 0x3042.
    c = (c << 6) | (b & 0x3Fu);
  }
  // The least value that needs the length: below it the form is overlong.
  constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  // For example, C0 80 decodes to 0, below 0x80, so it is overlong; ED A0 80 is the surrogate
  // 0xD800; F4 90 80 80 is 0x110000. Each is read as its first byte alone.
  if (c < kLeast[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return single;
  return {length, text::code_point_cells(c, code_page.narrow_ambiguous), c};
}

namespace {

// A model character as text::CellCounter takes it.
text::Character counted(const ModelCharacter& c) {
  // The two kNoCodePoint constants belong to different namespaces, so the marker is translated
  // rather than passed through.
  return {c.bytes, c.cells, c.code_point == kNoCodePoint ? text::kNoCodePoint : c.code_point};
}

}  // namespace

std::size_t model_cells(const text::CodePage& code_page, std::string_view text) {
  text::CellCounter counter(code_page);
  while (!text.empty()) {
    const ModelCharacter c = model_character(code_page, text);
    counter.add(counted(c));
    // Every ModelCharacter takes at least one byte, so the loop always ends.
    text.remove_prefix(c.bytes);
  }
  return static_cast<std::size_t>(counter.cells());
}

bool may_end_at(const text::CodePage& code_page, std::string_view text, std::size_t p,
                std::size_t cells, std::size_t width) {
  std::size_t start = 0;
  for (;;) {
    const text::ClusterSize c = text::first_cluster(code_page, text.substr(start));
    const auto cluster_cells = static_cast<std::size_t>(c.cells);
    // At a cluster boundary the cut is allowed only if that cluster would overflow the sub-line:
    // with 6 cells, a 2-cell cluster and width 7, 8 > 7 allows it.
    if (start == p) return cells + cluster_cells > width;
    // Inside a cluster the cut is allowed only when the cluster alone is wider than width.
    if (p < start + c.bytes) return cluster_cells > width;
    start += c.bytes;
  }
}

std::string vertical_bar(const text::CodePage& code_page) {
  if (!code_page.unicode) return "\x84\xA0";
  // Where ambiguous characters are narrow, U+2502 takes one cell, so a space brings the bar to
  // two.
  return code_page.narrow_ambiguous ? "\xE2\x94\x82 " : "\xE2\x94\x82";
}

std::vector<std::string_view> split_row(std::string_view row, const kavrile7::ColumnLayout& layout,
                                        const text::CodePage& code_page) {
  const std::string bar = vertical_bar(code_page);
  std::vector<std::string_view> columns;
  std::size_t pos = 0;
  for (int c = 0; c < layout.column_count; ++c) {
    check(row.substr(pos).starts_with(bar), "a vertical bar before every column");
    pos += bar.size();
    const auto width = static_cast<std::size_t>(layout.column_width[c]);
    const std::size_t start = pos;
    text::CellCounter cells(code_page);
    while (pos < row.size()) {
      const ModelCharacter ch = model_character(code_page, row.substr(pos));
      // Once the column is full only characters that add no cells still belong to it.
      text::CellCounter longer = cells;
      longer.add(counted(ch));
      // Once the width is reached, a character that raises the count starts the bar, while one
      // that adds no cells still joins this column.
      if (static_cast<std::size_t>(cells.cells()) >= width && longer.cells() > cells.cells()) break;
      cells = longer;
      pos += ch.bytes;
    }
    // A wide character can overshoot: at width 3, a 2-cell character after 2 cells is still taken,
    // giving 4, and the check fails.
    check(static_cast<std::size_t>(cells.cells()) == width,
          "every column of a row is exactly its width in cells");
    columns.push_back(row.substr(start, pos - start));
  }
  // After the last column, exactly one bar must remain, with nothing after it.
  check(row.substr(pos) == bar, "a vertical bar ends every row");
  return columns;
}

}  // namespace fuzz
