// SPDX-License-Identifier: MIT
#ifndef KAV_PRINTER_SHEET_PAINTER_H_
#define KAV_PRINTER_SHEET_PAINTER_H_

#include <cairo.h>

#include <string>
#include <vector>

#include "printer/box_drawing.h"
#include "printer/clusters.h"
#include "printer/glyph_cache.h"
#include "printer/missing_fonts.h"

namespace kavprint {

// Where the grid of a sheet lies, in points.
struct SheetGeometry {
  double left = 0;         // the left edge of the first cell
  double top = 0;          // the top edge of the first row
  double cell_width = 0;   // a half-width cell
  double row_height = 0;   // a row, the font size
};

// The baseline of a row, as a fraction of its height from its top.
inline constexpr double kBaseline = 0.82;

// Draws the clusters of one sheet into their cells. Each cluster's glyphs are scaled
// (keeping their proportions) and centred so that their ink stays inside its cells and
// row; box-drawing characters are drawn as lines joined across the sheet, with their
// text put in the page in white so that it can be searched and copied; a cluster with a
// character that no font has is drawn as a box. Everything placed is drawn at paint(),
// the sheet's text in the order placed, so that memory holds one sheet at most.
class SheetPainter {
 public:
  SheetPainter(GlyphCache& glyphs, const SheetGeometry& geometry);

  // Places cluster with its first cell at column (counted in cells) of row.
  void place(int row, int column, const Cluster& cluster);

  // Draws everything placed since the last paint() onto cr and forgets it.
  void paint(cairo_t* cr);

  // The characters that no font had, over all sheets.
  const MissingGlyphs& missing() const { return missing_; }

 private:
  // One shaped cluster where it is drawn: origin on the baseline and uniform scale.
  struct Placed {
    const ShapedCluster* shaped;
    double x, y;
    int scale;  // in 1/1024
    bool white;
  };
  void fit(const ShapedCluster& shaped, double x0, double x1, double y0, bool white);
  void show(cairo_t* cr, bool white);

  GlyphCache& glyphs_;
  SheetGeometry geometry_;
  RuleCanvas rules_;
  std::vector<Placed> placed_;
  std::vector<Rect> boxes_;  // characters that no font has
  MissingGlyphs missing_;
  // The batch of glyphs of one font and scale that show() draws at once.
  std::vector<cairo_glyph_t> batch_glyphs_;
  std::string batch_text_;
  std::vector<cairo_text_cluster_t> batch_clusters_;
};

}  // namespace kavprint

#endif  // KAV_PRINTER_SHEET_PAINTER_H_
