// SPDX-License-Identifier: MIT
#ifndef KAV_PRINTER_SHEET_GEOMETRY_H_
#define KAV_PRINTER_SHEET_GEOMETRY_H_

namespace kavprint {

// Where the grid of a sheet lies, in points.
struct SheetGeometry {
  double left = 0;        // the left edge of the first cell
  double top = 0;         // the top edge of the first row
  double cell_width = 0;  // a half-width cell
  double row_height = 0;  // a row, the font size
};

// The baseline of a row, as a fraction of its height from its top.
inline constexpr double kBaseline = 0.82;

}  // namespace kavprint

#endif  // KAV_PRINTER_SHEET_GEOMETRY_H_
