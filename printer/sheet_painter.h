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
#include "printer/script_runs.h"
#include "printer/sheet_geometry.h"
#include "printer/text_layer.h"

namespace kavprint {

// Draws the clusters of one sheet into their cells.
//
// A cluster is scaled (keeping its proportions) so that its advance fits its cells, as a
// terminal fits a glyph to its cell, and centred; ink that would leave its cells or row
// is moved in where it fits and clipped to them where it does not, so that a mark that
// reaches beyond its base never shrinks the base. A run of the scripts that are shaped as
// a whole (RunBuilder) is shaped as one and drawn in the cells of its characters, centred,
// narrowed only where it is wider than them and made shorter only where its ink is taller than
// the row. Box-drawing characters are drawn as lines joined across the sheet; a
// character that no font has is drawn as a box.
//
// The glyphs carry no text: the sheet's text goes into the page row by row, as the
// listing writes it (TextLayer), so that it can be searched and copied. Everything placed
// is drawn at paint(), so that memory holds one sheet at most.
class SheetPainter : private RunSink {
 public:
  SheetPainter(GlyphCache& glyphs, const SheetGeometry& geometry);

  // Places cluster with its first cell at column (counted in cells) of row, after the
  // clusters placed before it on the sheet.
  void place(int row, int column, const Cluster& cluster);

  // Sets what is still held (a run that the next cluster might have continued): the
  // sheet is complete. paint() does it first.
  void flush();

  // Draws everything placed since the last paint() onto cr and forgets it.
  void paint(cairo_t* cr);

  // The characters that no font had, over all sheets.
  const MissingGlyphs& missing() const { return missing_; }

  // The units of Placed's scales: 1/1024.
  static constexpr int kScaleUnit = 1024;

  // A shaped cluster or run where it is drawn: its origin on the baseline, its scales
  // across and down, and whether it is clipped to clip (its cells and row).
  struct Placed {
    const ShapedCluster* shaped;
    double x, y;
    int scale_x, scale_y;  // in 1/kScaleUnit
    bool clipped;
    Rect clip;
  };
  // What paint() draws of the clusters and runs set since the last paint(), in order.
  const std::vector<Placed>& placed() const { return placed_; }

 private:
  void cluster(int row, int column, const Cluster& cluster) override;
  void run(const ScriptRun& run) override;
  void fit(const ShapedCluster& shaped, double x0, double x1, double y0, bool run);
  void show(cairo_t* cr);
  void show_clipped(cairo_t* cr, const Placed& p);

  GlyphCache& glyphs_;
  SheetGeometry geometry_;
  RuleCanvas rules_;
  RunBuilder runs_;
  TextLayer text_;
  std::vector<Placed> placed_;
  std::vector<Rect> boxes_;  // characters that no font has
  MissingGlyphs missing_;
  // The batch of glyphs of one font and scale that show() draws at once.
  std::vector<cairo_glyph_t> batch_glyphs_;
};

}  // namespace kavprint

#endif  // KAV_PRINTER_SHEET_PAINTER_H_
