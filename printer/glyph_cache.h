// SPDX-License-Identifier: MIT
#ifndef KAV_PRINTER_GLYPH_CACHE_H_
#define KAV_PRINTER_GLYPH_CACHE_H_

#include <cairo.h>
#include <pango/pangocairo.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace kavprint {

// The glyphs of one font in a shaped cluster.
struct GlyphRun {
  cairo_scaled_font_t* font = nullptr;  // at the shaping size; held by the cache
  // Positions from the cluster's origin on its baseline, in points.
  std::vector<cairo_glyph_t> glyphs;
};

struct SurfaceDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};

// How many pixels a picture of colour glyphs has per point of the shaping size: enough
// for the colour emoji font's own bitmaps at the largest size.
inline constexpr double kPicturePixels = 12;

// A cluster, or a run of clusters, as the fonts draw it at the shaping size, in points
// from its origin on the baseline (y grows downwards), its glyphs in visual order.
//
// Colour glyphs (emoji) would go into a PDF as bitmaps of the size they are drawn at, a
// few pixels across; they are drawn instead as a picture of kPicturePixels per point,
// made once, and are not among the runs.
struct ShapedCluster {
  std::string text;  // the UTF-8 text shaped
  std::vector<GlyphRun> runs;
  double advance = 0;
  double ink_left = 0, ink_top = 0, ink_right = 0, ink_bottom = 0;  // all 0 without ink
  std::vector<char32_t> missing;  // code points that no installed font has
  // The colour glyphs, from (ink_left, ink_top) at kPicturePixels per point; or none.
  std::unique_ptr<cairo_surface_t, SurfaceDeleter> picture;
};

// The font families asked for first: a monospaced Latin font (Latin, Greek, Cyrillic),
// the Japanese gothic (kana, kanji), the CJK fonts (Hangul, the CJK extensions);
// fontconfig falls back to any other installed font. Emoji are not named: Pango takes
// the colour emoji font for the characters shown as emoji by themselves or with U+FE0F,
// and naming it would draw digits and # from it too.
inline constexpr char kFontFamilies[] =
    "DejaVu Sans Mono,IPAGothic,Noto Sans Mono CJK JP,Noto Sans CJK JP,monospace";

// The font families asked for first for runs of the scripts that are shaped as a whole
// (text::ScriptClass::Shaped), before kFontFamilies: a proportional font made for each
// script (Debian's fonts-noto-core), where fontconfig's own choice would take whichever
// font it meets first that has the letters (a monospaced or a display face).
inline constexpr char kRunFontFamilies[] =
    "Noto Sans Arabic,Noto Sans Hebrew,Noto Sans Syriac,Noto Sans Thaana,Noto Sans NKo,"
    "Noto Sans Devanagari,Noto Sans Bengali,Noto Sans Gurmukhi,Noto Sans Gujarati,"
    "Noto Sans Oriya,Noto Sans Tamil,Noto Sans Telugu,Noto Sans Kannada,Noto Sans Malayalam,"
    "Noto Sans Sinhala,Noto Sans Thai,Noto Sans Lao,Noto Sans Khmer,Noto Sans Myanmar,"
    "Noto Sans Mongolian,";

// Shapes clusters and runs with Pango (HarfBuzz, fontconfig fallback) at one font size,
// each text once: a listing repeats few clusters many times.
class GlyphCache {
 public:
  explicit GlyphCache(double font_size);
  ~GlyphCache();
  GlyphCache(const GlyphCache&) = delete;
  GlyphCache& operator=(const GlyphCache&) = delete;

  // The cluster shaped from text, valid until trim(). The glyphs of combining marks that
  // a font gives an advance of their own (a monospaced font's spacing forms) are drawn
  // over their base, as a terminal draws them, so that the cluster's advance is its
  // base's.
  const ShapedCluster& shape(const std::string& text);

  // The run shaped from text as one paragraph (bidi by UAX #9 in a paragraph that runs
  // left to right; Arabic joined, conjuncts formed), from kRunFontFamilies first; valid
  // until trim().
  const ShapedCluster& shape_run(const std::string& text);

  // A glyph with no ink (a space of the first font) at the shaping size, at 0, 0.
  const GlyphRun& blank() const { return blank_; }

  // Forgets the shaped clusters when there are many or they take much memory, so that
  // memory stays bounded.
  void trim();

  // About how many bytes the shaped clusters take.
  std::size_t bytes() const { return bytes_; }

 private:
  using Shaped = std::unordered_map<std::string, ShapedCluster>;
  const ShapedCluster& find_or_shape(Shaped& shaped, PangoLayout* layout, bool cluster,
                                     const std::string& text);
  ShapedCluster shape_new(PangoLayout* layout, bool cluster, const std::string& text);
  bool is_colour(cairo_scaled_font_t* font);
  void draw_picture(ShapedCluster& shaped, const std::vector<GlyphRun>& colour) const;

  PangoFontMap* font_map_ = nullptr;
  PangoContext* context_ = nullptr;
  PangoLayout* layout_ = nullptr;      // clusters
  PangoLayout* run_layout_ = nullptr;  // runs
  Shaped shaped_;
  Shaped shaped_runs_;
  std::size_t bytes_ = 0;                    // about what shaped_ and shaped_runs_ take
  std::vector<cairo_scaled_font_t*> fonts_;  // referenced once each
  std::vector<cairo_scaled_font_t*> colour_fonts_;
  GlyphRun blank_;
};

}  // namespace kavprint

#endif  // KAV_PRINTER_GLYPH_CACHE_H_
