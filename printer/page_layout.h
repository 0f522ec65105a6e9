// SPDX-License-Identifier: MIT
#ifndef KAV_PRINTER_PAGE_LAYOUT_H_
#define KAV_PRINTER_PAGE_LAYOUT_H_

#include "printer/options.h"

namespace kavprint {

// The margin on every side of a sheet, in points.
inline constexpr double kMargin = 36;
// The largest font size that is chosen by itself, and the smallest: below it the text
// would be too small to read, and long lines wrap and long pages go on to the next sheet
// instead.
inline constexpr double kLargestSize = 10;
inline constexpr double kSmallestSize = 4;

// The grid of one sheet: cells half the font size wide, rows as high as the font size,
// from the top left margin.
struct PageLayout {
  double page_width = 0;  // points, as the sheet is printed (landscape: wider than high)
  double page_height = 0;
  double font_size = 0;
  int columns = 0;  // half-width cells in a row
  int rows = 0;     // rows on a sheet
  bool landscape = false;
  // Whether the widest line and the longest page fit; when not, lines wrap and pages go on
  // to the next sheet.
  bool fits = true;
};

// The size of what is printed: the widest line in cells and the most lines of any page.
struct ListingExtent {
  long widest_cells = 0;
  long longest_page = 0;
};

// The largest font size at which a row of paper holds a double-width character and a
// sheet a row, whichever way it is turned.
double largest_size_for(const Paper& paper);

// The layout for a listing of that extent on paper. Without a font size, the largest at
// which the widest line and the longest page fit with 2 % to spare, at most kLargestSize
// and at least kSmallestSize; without an orientation, whichever allows the larger font
// (portrait when both reach the largest size).
PageLayout choose_layout(const Paper& paper, Orientation orientation, double font_size,
                         const ListingExtent& extent);

}  // namespace kavprint

#endif  // KAV_PRINTER_PAGE_LAYOUT_H_
