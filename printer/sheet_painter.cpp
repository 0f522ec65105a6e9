// SPDX-License-Identifier: MIT
#include "printer/sheet_painter.h"

#include <algorithm>
#include <cmath>

namespace kavprint {
namespace {

constexpr int kScaleUnit = 1024;

}  // namespace

SheetPainter::SheetPainter(GlyphCache& glyphs, const SheetGeometry& geometry)
    : glyphs_(glyphs), geometry_(geometry), rules_(stroke_widths(geometry.row_height)) {}

void SheetPainter::place(int row, int column, const Cluster& cluster) {
  if (cluster.kind == ClusterKind::Blank) return;
  const double w = geometry_.cell_width;
  double x0 = geometry_.left + column * w;
  double x1 = geometry_.left + (column + cluster.cells) * w;
  const double y0 = geometry_.top + row * geometry_.row_height;
  const double y1 = geometry_.top + (row + 1) * geometry_.row_height;
  if (cluster.kind == ClusterKind::Box) {
    rules_.add(cluster.box, x0, y0, x1, y1);
    fit(glyphs_.shape(cluster.text), x0, x1, y0, true);
    return;
  }
  if (cluster.cells == 0) {
    // Marks with no base: drawn over the edge of the cell before them.
    x0 -= w / 2;
    x1 += w / 2;
  }
  const ShapedCluster& shaped = glyphs_.shape(cluster.text);
  if (!shaped.missing.empty()) {
    for (const char32_t c : shaped.missing) missing_.add(c);
    const double inset = w * 0.15;
    boxes_.push_back({x0 + inset, y0 + inset, x1 - inset, y1 - inset});
  }
  fit(shaped, x0, x1, y0, false);
}

void SheetPainter::fit(const ShapedCluster& shaped, double x0, double x1, double y0, bool white) {
  if (shaped.runs.empty()) return;
  // A little room on either side, so that no glyph touches the next cell's.
  const double pad = geometry_.cell_width * 0.04;
  const double room = x1 - x0 - 2 * pad;
  const double height = geometry_.row_height;
  const double ink_width = shaped.ink_right - shaped.ink_left;
  const double ink_height = shaped.ink_bottom - shaped.ink_top;
  double k = 1;
  const double wide = std::max(shaped.advance, ink_width);
  if (wide > room) k = room / wide;
  if (ink_height > height) k = std::min(k, height / ink_height);
  // Few distinct scales, so that glyphs of one font go into the page together.
  const int scale = std::max(1, static_cast<int>(std::floor(k * kScaleUnit)));
  k = static_cast<double>(scale) / kScaleUnit;
  // Centred by its advance, then moved in where its ink would leave its cells or row.
  double x = x0 + (x1 - x0 - shaped.advance * k) / 2;
  double y = y0 + height * kBaseline;
  if (ink_width > 0) {
    const double left = x + shaped.ink_left * k, right = x + shaped.ink_right * k;
    if (left < x0 + pad) {
      x += x0 + pad - left;
    } else if (right > x1 - pad) {
      x -= right - (x1 - pad);
    }
    const double top = y + shaped.ink_top * k, bottom = y + shaped.ink_bottom * k;
    if (top < y0) {
      y += y0 - top;
    } else if (bottom > y0 + height) {
      y -= bottom - (y0 + height);
    }
  }
  placed_.push_back({&shaped, x, y, scale, white});
}

void SheetPainter::show(cairo_t* cr, bool white) {
  cairo_scaled_font_t* font = nullptr;
  int scale = 0;
  const auto flush = [&] {
    if (batch_glyphs_.empty()) return;
    cairo_set_font_face(cr, cairo_scaled_font_get_font_face(font));
    cairo_matrix_t matrix;
    cairo_scaled_font_get_font_matrix(font, &matrix);
    const double k = static_cast<double>(scale) / kScaleUnit;
    cairo_matrix_scale(&matrix, k, k);
    cairo_set_font_matrix(cr, &matrix);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_scaled_font_get_font_options(font, options);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
    cairo_show_text_glyphs(cr, batch_text_.data(), static_cast<int>(batch_text_.size()),
                           batch_glyphs_.data(), static_cast<int>(batch_glyphs_.size()),
                           batch_clusters_.data(), static_cast<int>(batch_clusters_.size()),
                           static_cast<cairo_text_cluster_flags_t>(0));
    batch_glyphs_.clear();
    batch_text_.clear();
    batch_clusters_.clear();
  };
  for (const Placed& p : placed_) {
    if (p.white != white) continue;
    const double k = static_cast<double>(p.scale) / kScaleUnit;
    bool first = true;
    for (const GlyphRun& run : p.shaped->runs) {
      if (run.font != font || p.scale != scale) {
        flush();
        font = run.font;
        scale = p.scale;
      }
      for (const cairo_glyph_t& g : run.glyphs) {
        batch_glyphs_.push_back({g.index, p.x + g.x * k, p.y + g.y * k});
      }
      // The cluster's text goes with its first glyphs; the glyphs of other fonts in it
      // carry none.
      const int bytes = first ? static_cast<int>(p.shaped->text.size()) : 0;
      if (first) batch_text_ += p.shaped->text;
      batch_clusters_.push_back({bytes, static_cast<int>(run.glyphs.size())});
      first = false;
    }
  }
  flush();
}

void SheetPainter::paint(cairo_t* cr) {
  cairo_save(cr);
  // The text of the box-drawing characters first, in white under everything else.
  cairo_set_source_rgb(cr, 1, 1, 1);
  show(cr, true);
  cairo_set_source_rgb(cr, 0, 0, 0);
  show(cr, false);
  for (const Rect& r : rules_.rectangles()) cairo_rectangle(cr, r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
  cairo_fill(cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  for (const Line& l : rules_.lines()) {
    cairo_set_line_width(cr, l.width);
    cairo_move_to(cr, l.x0, l.y0);
    cairo_line_to(cr, l.x1, l.y1);
    cairo_stroke(cr);
  }
  for (const Placed& p : placed_) {
    const cairo_surface_t* picture = p.shaped->picture.get();
    if (picture == nullptr) continue;
    const double k = static_cast<double>(p.scale) / kScaleUnit;
    cairo_save(cr);
    cairo_translate(cr, p.x + p.shaped->ink_left * k, p.y + p.shaped->ink_top * k);
    cairo_scale(cr, k / kPicturePixels, k / kPicturePixels);
    cairo_set_source_surface(cr, p.shaped->picture.get(), 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
  }
  cairo_set_line_width(cr, stroke_widths(geometry_.row_height).light);
  for (const Rect& r : boxes_) cairo_rectangle(cr, r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
  cairo_stroke(cr);
  cairo_restore(cr);
  placed_.clear();
  boxes_.clear();
  rules_.clear();
  glyphs_.trim();
}

}  // namespace kavprint
