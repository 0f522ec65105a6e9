// SPDX-License-Identifier: MIT
#ifndef KAV_FUZZ_RULED_CHECK_H_
#define KAV_FUZZ_RULED_CHECK_H_

#include <string_view>
#include <vector>

#include "formatter/ruled_pages.h"
#include "fuzz/listing_model.h"

namespace fuzz {

// Reads a ruled listing as the page output wrote it in text mode, page by page, and stops
// the fuzzer at the first property that does not hold. Widths are display cells (see
// cell_model.h): bytes under a byte-per-cell code page, the cells of the characters
// under UTF-8.
// - every page has its head (form feed in mode P from page 2 on, the date line
//   right-aligned to one cell short of the table's edge, title, top rule, header row,
//   separator) and its foot (bottom rule, page number centred under the table), and the
//   pages are numbered from 1;
// - every frame line and every sub-line is as wide as the table, 2 cells per vertical
//   bar plus the column widths, with the bars where the columns begin, and every frame
//   line is one of the frame lines;
// - each cell's sub-lines hold its column text of records, in order: byte for byte the
//   text's characters, then spaces to the column's width. A sub-line ends before the
//   text does only where the next character does not fit: under UTF-8 a cluster with
//   cells that would reach past the column (one of no cells always stays), and inside a
//   cluster only when it is wider than the column, under a double-byte code page a byte that would leave a character open on the column's last
//   place (the open state carried from one column of a record to the next), which then
//   takes a space and moves on;
// - a record has as many sub-lines as its tallest cell needs;
// - a page ends after a record exactly when its line count reaches the lines per page or
//   the record is the last one;
// - the total line counts the records, which are all printed.
void check_ruled_listing(std::string_view written, const kavrile7::PageSetup& setup,
                         const std::vector<Record>& records);

}  // namespace fuzz

#endif  // KAV_FUZZ_RULED_CHECK_H_
