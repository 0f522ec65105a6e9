// SPDX-License-Identifier: MIT
#include "printer/glyph_cache.h"

#include <cairo-ft.h>

#include <algorithm>
#include <cmath>

namespace kavprint {
namespace {

// More shaped clusters than any listing's pages hold at once, and more bytes than their
// glyphs and colour pictures take on most sheets; past either the cache starts afresh at
// the end of a sheet. A listing of many different emoji takes a picture of each (at
// 10 pt some 100 KiB), which the count alone would keep by the gigabyte.
constexpr std::size_t kMostShaped = 100000;
constexpr std::size_t kMostBytes = 16u << 20;

double points(int pango_units) { return static_cast<double>(pango_units) / PANGO_SCALE; }

// Whether the characters from p to end are all marks that stand on the character before
// them.
bool only_marks(const char* p, const char* end) {
  for (; p < end; p = g_utf8_next_char(p)) {
    const GUnicodeType type = g_unichar_type(g_utf8_get_char(p));
    if (type != G_UNICODE_NON_SPACING_MARK && type != G_UNICODE_ENCLOSING_MARK) return false;
  }
  return true;
}

// A layout of one paragraph at font_size (line and paragraph separators are characters
// of the line, not breaks) from the font families given; its paragraph's direction from
// its first strong character where auto_dir, else the context's.
PangoLayout* new_layout(PangoContext* context, const std::string& families, double font_size,
                        bool auto_dir) {
  PangoLayout* layout = pango_layout_new(context);
  pango_layout_set_single_paragraph_mode(layout, TRUE);
  pango_layout_set_auto_dir(layout, auto_dir ? TRUE : FALSE);
  PangoFontDescription* description = pango_font_description_from_string(families.c_str());
  pango_font_description_set_absolute_size(description, font_size * PANGO_SCALE);
  pango_layout_set_font_description(layout, description);
  pango_font_description_free(description);
  return layout;
}

}  // namespace

GlyphCache::GlyphCache(double font_size) {
  font_map_ = pango_cairo_font_map_new();
  // Sizes in points, one unit a point: the PDF's own units.
  pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(font_map_), 72);
  context_ = pango_font_map_create_context(font_map_);
  cairo_font_options_t* options = cairo_font_options_create();
  // Outlines as designed: the page is printed, not shown on a pixel grid.
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  pango_cairo_context_set_font_options(context_, options);
  cairo_font_options_destroy(options);
  pango_context_set_round_glyph_positions(context_, FALSE);
  // Han characters take their Japanese forms.
  pango_context_set_language(context_, pango_language_from_string("ja"));
  // The table runs left to right, and so does the paragraph of a run: a run of a script
  // written right to left stands in its cells in reading order.
  pango_context_set_base_dir(context_, PANGO_DIRECTION_LTR);
  layout_ = new_layout(context_, kFontFamilies, font_size, true);
  run_layout_ =
      new_layout(context_, std::string(kRunFontFamilies) + kFontFamilies, font_size, false);
  const ShapedCluster space = shape_new(layout_, true, " ");
  if (!space.runs.empty()) blank_ = space.runs.front();
}

GlyphCache::~GlyphCache() {
  for (cairo_scaled_font_t* font : fonts_) cairo_scaled_font_destroy(font);
  g_object_unref(run_layout_);
  g_object_unref(layout_);
  g_object_unref(context_);
  g_object_unref(font_map_);
}

const ShapedCluster& GlyphCache::shape(const std::string& text) {
  return find_or_shape(shaped_, layout_, true, text);
}

const ShapedCluster& GlyphCache::shape_run(const std::string& text) {
  return find_or_shape(shaped_runs_, run_layout_, false, text);
}

const ShapedCluster& GlyphCache::find_or_shape(Shaped& shaped_texts, PangoLayout* layout,
                                               bool cluster, const std::string& text) {
  const auto found = shaped_texts.find(text);
  if (found != shaped_texts.end()) return found->second;
  const ShapedCluster& shaped =
      shaped_texts.emplace(text, shape_new(layout, cluster, text)).first->second;
  bytes_ += sizeof shaped + 2 * text.size() + shaped.missing.size() * sizeof(char32_t);
  for (const GlyphRun& run : shaped.runs) {
    bytes_ += sizeof run + run.glyphs.size() * sizeof(cairo_glyph_t);
  }
  if (cairo_surface_t* picture = shaped.picture.get()) {
    bytes_ += static_cast<std::size_t>(cairo_image_surface_get_stride(picture)) *
              static_cast<std::size_t>(cairo_image_surface_get_height(picture));
  }
  return shaped;
}

void GlyphCache::trim() {
  if (shaped_.size() + shaped_runs_.size() > kMostShaped || bytes_ > kMostBytes) {
    shaped_.clear();
    shaped_runs_.clear();
    bytes_ = 0;
  }
}

ShapedCluster GlyphCache::shape_new(PangoLayout* layout, bool cluster, const std::string& text) {
  ShapedCluster shaped;
  shaped.text = text;
  pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
  PangoLayoutLine* line = pango_layout_get_line_readonly(layout, 0);
  if (line == nullptr) return shaped;
  double pen = 0;
  bool inked = false;
  for (GSList* r = line->runs; r != nullptr; r = r->next) {
    const auto* item = static_cast<const PangoGlyphItem*>(r->data);
    const PangoGlyphString* glyphs = item->glyphs;
    GlyphRun run;
    run.font = pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(item->item->analysis.font));
    if (std::find(fonts_.begin(), fonts_.end(), run.font) == fonts_.end()) {
      fonts_.push_back(cairo_scaled_font_reference(run.font));
      if (is_colour(run.font)) colour_fonts_.push_back(run.font);
    }
    double run_advance = 0;
    const char* item_text = text.data() + item->item->offset;
    // In a cluster, the glyph of a mark that the font sets with a width of its own goes
    // over its base, where the last glyph of a character that is no mark began.
    const bool overstrike = cluster && item->item->analysis.level % 2 == 0;
    double base_pen = pen;
    for (int i = 0; i < glyphs->num_glyphs; ++i) {
      const PangoGlyphInfo& g = glyphs->glyphs[i];
      double width = points(g.geometry.width);
      double x = pen + points(g.geometry.x_offset);
      if (overstrike) {
        const char* c = item_text + glyphs->log_clusters[i];
        if (!only_marks(c, g_utf8_next_char(c))) {
          base_pen = pen;
        } else if (width != 0) {
          x = base_pen + points(g.geometry.x_offset);
          width = 0;
        }
      }
      pen += width;
      run_advance += width;
      if (g.glyph == PANGO_GLYPH_EMPTY) continue;
      if ((g.glyph & PANGO_GLYPH_UNKNOWN_FLAG) != 0) {
        shaped.missing.push_back(static_cast<char32_t>(g.glyph & ~PANGO_GLYPH_UNKNOWN_FLAG));
        continue;
      }
      run.glyphs.push_back({g.glyph, x, points(g.geometry.y_offset)});
    }
    if (run.glyphs.empty()) continue;
    cairo_text_extents_t e;
    cairo_scaled_font_glyph_extents(run.font, run.glyphs.data(),
                                    static_cast<int>(run.glyphs.size()), &e);
    // Cairo gives the bearings from the first glyph's position.
    e.x_bearing += run.glyphs.front().x;
    e.y_bearing += run.glyphs.front().y;
    // Marks that no font of their base has come in a run of their own, which the shaper
    // cannot place on that base: they are centred over the ink before them.
    if (inked && only_marks(item_text, item_text + item->item->length) && e.width > 0) {
      pen -= run_advance;
      const double shift =
          (shaped.ink_left + shaped.ink_right) / 2 - (e.x_bearing + e.width / 2);
      for (cairo_glyph_t& g : run.glyphs) g.x += shift;
      e.x_bearing += shift;
    }
    if (e.width > 0 && e.height > 0) {
      const double left = e.x_bearing, top = e.y_bearing;
      const double right = left + e.width, bottom = top + e.height;
      shaped.ink_left = inked ? std::min(shaped.ink_left, left) : left;
      shaped.ink_top = inked ? std::min(shaped.ink_top, top) : top;
      shaped.ink_right = inked ? std::max(shaped.ink_right, right) : right;
      shaped.ink_bottom = inked ? std::max(shaped.ink_bottom, bottom) : bottom;
      inked = true;
    }
    shaped.runs.push_back(std::move(run));
  }
  shaped.advance = pen;
  // Colour glyphs become a picture.
  std::vector<GlyphRun> colour;
  std::vector<GlyphRun> outlines;
  for (GlyphRun& run : shaped.runs) {
    const bool is_colour =
        std::find(colour_fonts_.begin(), colour_fonts_.end(), run.font) != colour_fonts_.end();
    (is_colour ? colour : outlines).push_back(std::move(run));
  }
  shaped.runs = std::move(outlines);
  if (!colour.empty()) draw_picture(shaped, colour);
  return shaped;
}

bool GlyphCache::is_colour(cairo_scaled_font_t* font) {
  if (cairo_scaled_font_get_type(font) != CAIRO_FONT_TYPE_FT) return false;
  const FT_Face face = cairo_ft_scaled_font_lock_face(font);
  if (face == nullptr) return false;
  const bool colour = FT_HAS_COLOR(face);
  cairo_ft_scaled_font_unlock_face(font);
  return colour;
}

void GlyphCache::draw_picture(ShapedCluster& shaped, const std::vector<GlyphRun>& colour) const {
  const double width = shaped.ink_right - shaped.ink_left;
  const double height = shaped.ink_bottom - shaped.ink_top;
  if (width <= 0 || height <= 0) return;
  shaped.picture.reset(cairo_image_surface_create(
      CAIRO_FORMAT_ARGB32, static_cast<int>(std::ceil(width * kPicturePixels)),
      static_cast<int>(std::ceil(height * kPicturePixels))));
  cairo_t* cr = cairo_create(shaped.picture.get());
  cairo_scale(cr, kPicturePixels, kPicturePixels);
  cairo_translate(cr, -shaped.ink_left, -shaped.ink_top);
  for (const GlyphRun& run : colour) {
    cairo_set_scaled_font(cr, run.font);
    cairo_show_glyphs(cr, run.glyphs.data(), static_cast<int>(run.glyphs.size()));
  }
  cairo_destroy(cr);
}

}  // namespace kavprint
