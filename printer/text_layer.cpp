// SPDX-License-Identifier: MIT
#include "printer/text_layer.h"

#include <algorithm>

namespace kavprint {

void TextLayer::add(int row, int column, int cells, const std::string& text) {
  if (used_ == 0 || rows_[used_ - 1].row != row) {
    if (used_ == rows_.size()) rows_.emplace_back();
    Row& r = rows_[used_++];
    r.row = row;
    r.first_column = column;
    r.end_column = column;
    r.text.clear();
  }
  Row& r = rows_[used_ - 1];
  r.text += text;
  r.end_column = std::max(r.end_column, column + cells);
}

void TextLayer::paint(cairo_t* cr, const GlyphRun& blank, const SheetGeometry& geometry) {
  const std::size_t used = used_;
  used_ = 0;
  if (blank.font == nullptr || blank.glyphs.empty()) return;
  cairo_save(cr);
  cairo_set_font_face(cr, cairo_scaled_font_get_font_face(blank.font));
  cairo_matrix_t matrix;
  cairo_scaled_font_get_font_matrix(blank.font, &matrix);
  cairo_matrix_scale(&matrix, kTextLayerSize, kTextLayerSize);
  cairo_set_font_matrix(cr, &matrix);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_scaled_font_get_font_options(blank.font, options);
  cairo_set_font_options(cr, options);
  cairo_font_options_destroy(options);
  cairo_glyph_t glyphs[2] = {{blank.glyphs.front().index, 0, 0},
                             {blank.glyphs.front().index, 0, 0}};
  cairo_text_extents_t extents;
  cairo_glyph_extents(cr, glyphs, 1, &extents);
  for (std::size_t i = 0; i < used; ++i) {
    Row& r = rows_[i];
    if (r.text.empty()) continue;
    // Readers join a line that ends with a hyphen to the next one as the two halves of a
    // hyphenated word ("- 1 -" of the page number and the line under it); a space after
    // the hyphen keeps the line whole.
    if (r.text.back() == '-') r.text += ' ';
    const double y = geometry.top + (r.row + kBaseline) * geometry.row_height;
    // The text spans the row from its first glyph's origin to the end of its last one's
    // advance: two glyphs, so that the text is never taken as the meaning of one glyph.
    glyphs[0].x = geometry.left + r.first_column * geometry.cell_width;
    glyphs[1].x = geometry.left + r.end_column * geometry.cell_width - extents.x_advance;
    glyphs[0].y = glyphs[1].y = y;
    const cairo_text_cluster_t cluster{static_cast<int>(r.text.size()), 2};
    cairo_show_text_glyphs(cr, r.text.data(), static_cast<int>(r.text.size()), glyphs, 2, &cluster,
                           1, static_cast<cairo_text_cluster_flags_t>(0));
  }
  cairo_restore(cr);
}

}  // namespace kavprint
