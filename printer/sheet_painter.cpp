// SPDX-License-Identifier: MIT
#include "printer/sheet_painter.h"

#include <algorithm>
#include <cmath>

#include "text/utf8.h"

namespace kavprint {
namespace {

// A scale in the painter's units, rounded down: few distinct scales, so that the glyphs
// of one font go into the page together.
int scale_units(double k) {
  return std::max(1, static_cast<int>(std::floor(k * SheetPainter::kScaleUnit)));
}

double scale_of(int units) { return static_cast<double>(units) / SheetPainter::kScaleUnit; }

// Whether the UTF-8 text from begin to end holds code point c.
bool holds(const std::string& text, std::size_t begin, std::size_t end, char32_t c) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  for (std::size_t i = begin; i < end;) {
    const int length = text::utf8_sequence_length(p + i, end - i);
    if (length == 0) return false;
    if (text::utf8_decode(p + i, length) == c) return true;
    i += static_cast<std::size_t>(length);
  }
  return false;
}

}  // namespace

SheetPainter::SheetPainter(GlyphCache& glyphs, const SheetGeometry& geometry)
    : glyphs_(glyphs),
      geometry_(geometry),
      rules_(stroke_widths(geometry.row_height)),
      runs_(*this) {}

void SheetPainter::place(int row, int column, const Cluster& cluster) {
  text_.add(row, column, cluster.cells, cluster.text);
  runs_.add(row, column, cluster);
}

void SheetPainter::flush() { runs_.finish(); }

void SheetPainter::cluster(int row, int column, const Cluster& cluster) {
  if (cluster.kind == ClusterKind::Blank) return;
  const double w = geometry_.cell_width;
  double x0 = geometry_.left + column * w;
  double x1 = geometry_.left + (column + cluster.cells) * w;
  const double y0 = geometry_.top + row * geometry_.row_height;
  const double y1 = geometry_.top + (row + 1) * geometry_.row_height;
  if (cluster.kind == ClusterKind::Box) {
    rules_.add(cluster.box, x0, y0, x1, y1);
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

void SheetPainter::run(const ScriptRun& run) {
  const double w = geometry_.cell_width;
  const double y0 = geometry_.top + run.row * geometry_.row_height;
  const ShapedCluster& shaped = glyphs_.shape_run(run.text);
  // A character that no font has is a box in the cells of its cluster.
  for (const char32_t c : shaped.missing) missing_.add(c);
  for (const ScriptRun::Part& part : run.parts) {
    const bool has_missing =
        std::any_of(shaped.missing.begin(), shaped.missing.end(),
                    [&](char32_t c) { return holds(run.text, part.begin, part.end, c); });
    if (part.cells == 0 || !has_missing) continue;
    const double inset = w * 0.15;
    boxes_.push_back({geometry_.left + part.column * w + inset, y0 + inset,
                      geometry_.left + (part.column + part.cells) * w - inset,
                      y0 + geometry_.row_height - inset});
  }
  double x0 = geometry_.left + run.column * w;
  double x1 = geometry_.left + (run.column + run.cells) * w;
  if (run.cells == 0) {
    // Marks with no base (a vowel sign at the start of a line): as a cluster of them.
    x0 -= w / 2;
    x1 += w / 2;
  }
  fit(shaped, x0, x1, y0, true);
}

void SheetPainter::fit(const ShapedCluster& shaped, double x0, double x1, double y0, bool run) {
  if (shaped.runs.empty() && shaped.picture == nullptr) return;
  // A little room on either side, so that no glyph touches the next cell's.
  const double pad = geometry_.cell_width * 0.04;
  const double room = x1 - x0 - 2 * pad;
  const double height = geometry_.row_height;
  const double ink_width = shaped.ink_right - shaped.ink_left;
  const double ink_height = shaped.ink_bottom - shaped.ink_top;
  // Fitted by its advance; marks with no base, which have none, by their ink.
  const double wide = shaped.advance > 0 ? shaped.advance : ink_width;
  const int scale_x = scale_units(wide > room ? room / wide : 1);
  // A cluster keeps its proportions; a run is made shorter where its ink is taller than
  // the row.
  const int scale_y = !run ? scale_x : scale_units(ink_height > height ? height / ink_height : 1);
  const double kx = scale_of(scale_x), ky = scale_of(scale_y);
  // Centred by its advance, then moved in where its ink would leave its cells or row and
  // fits them, or clipped to them where it does not fit.
  double x = x0 + (x1 - x0 - shaped.advance * kx) / 2;
  double y = y0 + height * kBaseline;
  bool clipped = false;
  if (ink_width > 0) {
    const double left = x + shaped.ink_left * kx, right = x + shaped.ink_right * kx;
    if (right - left > room) {
      clipped = left < x0 || right > x1;
    } else if (left < x0 + pad) {
      x += x0 + pad - left;
    } else if (right > x1 - pad) {
      x -= right - (x1 - pad);
    }
    const double top = y + shaped.ink_top * ky, bottom = y + shaped.ink_bottom * ky;
    if (bottom - top > height) {
      clipped = clipped || top < y0 || bottom > y0 + height;
    } else if (top < y0) {
      y += y0 - top;
    } else if (bottom > y0 + height) {
      y -= bottom - (y0 + height);
    }
  }
  placed_.push_back({&shaped, x, y, scale_x, scale_y, clipped, {x0, y0, x1, y0 + height}});
}

void SheetPainter::show(cairo_t* cr) {
  cairo_scaled_font_t* font = nullptr;
  int scale_x = 0, scale_y = 0;
  // The glyphs go into the page with no text of their own (an empty replacement text):
  // the text layer holds the text.
  const auto flush_batch = [&] {
    if (batch_glyphs_.empty()) return;
    cairo_set_font_face(cr, cairo_scaled_font_get_font_face(font));
    cairo_matrix_t matrix;
    cairo_scaled_font_get_font_matrix(font, &matrix);
    cairo_matrix_scale(&matrix, scale_of(scale_x), scale_of(scale_y));
    cairo_set_font_matrix(cr, &matrix);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_scaled_font_get_font_options(font, options);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
    const cairo_text_cluster_t cluster{0, static_cast<int>(batch_glyphs_.size())};
    cairo_show_text_glyphs(cr, "", 0, batch_glyphs_.data(), static_cast<int>(batch_glyphs_.size()),
                           &cluster, 1, static_cast<cairo_text_cluster_flags_t>(0));
    batch_glyphs_.clear();
  };
  for (const Placed& p : placed_) {
    if (p.clipped) continue;
    const double kx = scale_of(p.scale_x), ky = scale_of(p.scale_y);
    for (const GlyphRun& run : p.shaped->runs) {
      if (run.font != font || p.scale_x != scale_x || p.scale_y != scale_y) {
        flush_batch();
        font = run.font;
        scale_x = p.scale_x;
        scale_y = p.scale_y;
      }
      for (const cairo_glyph_t& g : run.glyphs) {
        batch_glyphs_.push_back({g.index, p.x + g.x * kx, p.y + g.y * ky});
      }
    }
  }
  flush_batch();
  // What is clipped is drawn one by one, each inside its cells.
  for (const Placed& p : placed_) {
    if (!p.clipped) continue;
    cairo_save(cr);
    cairo_rectangle(cr, p.clip.x0, p.clip.y0, p.clip.x1 - p.clip.x0, p.clip.y1 - p.clip.y0);
    cairo_clip(cr);
    for (const GlyphRun& run : p.shaped->runs) {
      font = run.font;
      scale_x = p.scale_x;
      scale_y = p.scale_y;
      for (const cairo_glyph_t& g : run.glyphs) {
        batch_glyphs_.push_back(
            {g.index, p.x + g.x * scale_of(p.scale_x), p.y + g.y * scale_of(p.scale_y)});
      }
      flush_batch();
    }
    cairo_restore(cr);
  }
}

void SheetPainter::paint(cairo_t* cr) {
  flush();
  cairo_save(cr);
  text_.paint(cr, glyphs_.blank(), geometry_);
  cairo_set_source_rgb(cr, 0, 0, 0);
  show(cr);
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
    cairo_save(cr);
    if (p.clipped) {
      cairo_rectangle(cr, p.clip.x0, p.clip.y0, p.clip.x1 - p.clip.x0, p.clip.y1 - p.clip.y0);
      cairo_clip(cr);
    }
    cairo_translate(cr, p.x + p.shaped->ink_left * scale_of(p.scale_x),
                    p.y + p.shaped->ink_top * scale_of(p.scale_y));
    cairo_scale(cr, scale_of(p.scale_x) / kPicturePixels, scale_of(p.scale_y) / kPicturePixels);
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
