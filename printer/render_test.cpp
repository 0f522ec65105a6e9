// SPDX-License-Identifier: MIT
// Clusters drawn onto pixels by the painter, as a printer at 150 dots per inch would show
// them: each one's ink stays inside its cells and row, a mark does not shrink its base,
// and a word of a script shaped as a whole is drawn with the glyphs that HarfBuzz gives
// for the whole word.

#include <cairo-ft.h>
#include <cairo.h>
#include <gtest/gtest.h>
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "printer/clusters.h"
#include "printer/glyph_cache.h"
#include "printer/sheet_painter.h"
#include "printer/test_clusters.h"
#include "text/character.h"
#include "text/code_page.h"
#include "text/utf8.h"

namespace kavprint {
namespace {

constexpr double kDpi = 150;
constexpr double kSize = 10;  // points
constexpr int kColumn = 4;    // where the cluster is placed
constexpr int kRow = 2;

// A page of white pixels, drawn on in points.
class Canvas {
 public:
  Canvas() {
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
    cr_ = cairo_create(surface_);
    cairo_set_source_rgb(cr_, 1, 1, 1);
    cairo_paint(cr_);
    cairo_scale(cr_, kDpi / 72, kDpi / 72);
  }
  ~Canvas() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
  }
  cairo_t* cr() const { return cr_; }
  // Whether the pixel at x, y is not white.
  bool inked(int x, int y) const {
    cairo_surface_flush(surface_);
    const unsigned char* row =
        cairo_image_surface_get_data(surface_) + y * cairo_image_surface_get_stride(surface_);
    const auto pixel = *reinterpret_cast<const std::uint32_t*>(row + 4 * x) & 0xFFFFFF;
    return pixel != 0xFFFFFF;
  }
  static constexpr int kWidth = 300;
  static constexpr int kHeight = 150;

 private:
  cairo_surface_t* surface_;
  cairo_t* cr_;
};

// The one cluster of text under UTF-8 (wide setting), with its cells from text/.
Cluster cluster_of(const std::string& utf8) {
  const std::vector<Cluster> done = clusters_of_text(text::code_page_by_number(65001), false, utf8);
  return done.size() == 1 ? done.front() : Cluster{};
}

// Places the clusters of utf8 one after the other from column of row; the cells they take.
int place_text(SheetPainter& painter, int row, int column, const std::string& utf8) {
  int cells = 0;
  for (const Cluster& c : clusters_of_text(text::code_page_by_number(65001), false, utf8)) {
    painter.place(row, column + cells, c);
    cells += c.cells;
  }
  return cells;
}

constexpr double kPixels = kDpi / 72;  // pixels per point

TEST(RenderTest, NoGlyphLeavesItsCells) {
  const char* const texts[] = {
      "山", "あ", "김", "각", "𠮷", "ｱ", "Ｗ", "（", "W", "g", "É", "e\u0301", "α", "ς",
      "Ж", "@", "☕", "🍣", "👨‍👩‍👧", "👍🏽", "🇯🇵", "\u2764\uFE0F", "\uFFFD", "\uE000",
      // Marks that reach beyond their base, beside and above it.
      "a\u0332", "e\u0301\u0301\u0301", "a\u20DD",
      // Words of the scripts shaped as a whole, and their marks above and below.
      "مرحبا", "שָׁלוֹם", "हिन्दी", "क्षत्रिय", "মিষ্টি", "ต้มยำกุ้ง", "ញ៉ុំ", "ཀྲྀ",
  };
  GlyphCache glyphs(kSize);
  const SheetGeometry geometry{0, 0, kSize / 2, kSize};
  for (const char* t : texts) {
    SCOPED_TRACE(t);
    Canvas canvas;
    SheetPainter painter(glyphs, geometry);
    const int cells = place_text(painter, kRow, kColumn, t);
    ASSERT_GT(cells, 0);
    painter.paint(canvas.cr());
    // The cells in pixels; a pixel that the edge passes through may be touched.
    const double x0 = kColumn * geometry.cell_width * kPixels;
    const double x1 = x0 + cells * geometry.cell_width * kPixels;
    const double y0 = kRow * kSize * kPixels, y1 = y0 + kSize * kPixels;
    int inked = 0;
    for (int y = 0; y < Canvas::kHeight; ++y) {
      for (int x = 0; x < Canvas::kWidth; ++x) {
        if (!canvas.inked(x, y)) continue;
        ++inked;
        EXPECT_GE(x + 1, x0) << "left of its cells at " << x << "," << y;
        EXPECT_LE(x, x1) << "right of its cells at " << x << "," << y;
        EXPECT_GE(y + 1, y0) << "above its row at " << x << "," << y;
        EXPECT_LE(y, y1) << "below its row at " << x << "," << y;
        if (HasFailure()) return;
      }
    }
    EXPECT_GT(inked, 10) << "nothing drawn";
  }
}

// The horizontal extent of the ink of a cell in the band of a lowercase letter's body (from
// half the row above the baseline down to it), in pixels: how wide its base is drawn.
int body_width(const Canvas& canvas, int row, int column) {
  const int y_base = static_cast<int>((row + kBaseline) * kSize * kPixels);
  const int y_top = static_cast<int>((row + kBaseline - 0.4) * kSize * kPixels);
  const int x0 = static_cast<int>(column * kSize / 2 * kPixels);
  const int x1 = static_cast<int>((column + 1) * kSize / 2 * kPixels);
  int left = x1, right = x0 - 1;
  for (int y = y_top; y < y_base - 1; ++y) {
    for (int x = x0; x < x1; ++x) {
      if (!canvas.inked(x, y)) continue;
      left = std::min(left, x);
      right = std::max(right, x);
    }
  }
  return right - left + 1;
}

// A base with a mark is drawn as large as the base alone: the mark's glyph, which a
// monospaced font may give a width of its own, goes over the base and does not make the
// cluster wider, and ink of the mark beyond its cell is clipped, not fitted.
TEST(RenderTest, MarkDoesNotShrinkItsBase) {
  const struct {
    const char* marked;
    const char* base;
  } cases[] = {
      {"a\u0332", "a"},  // combining low line
      {"x\u0332", "x"},
      {"n\u0303", "n"},  // combining tilde
      {"o\u20DD", "o"},  // combining enclosing circle
  };
  GlyphCache glyphs(kSize);
  const SheetGeometry geometry{0, 0, kSize / 2, kSize};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.marked);
    Canvas canvas;
    SheetPainter painter(glyphs, geometry);
    painter.place(kRow, kColumn, cluster_of(c.marked));
    painter.place(kRow, kColumn + 1, cluster_of(c.base));
    painter.paint(canvas.cr());
    const int base = body_width(canvas, kRow, kColumn + 1);
    ASSERT_GT(base, 2);
    EXPECT_NEAR(body_width(canvas, kRow, kColumn), base, 1);
  }
}

// The glyph ids of a run in visual order, as HarfBuzz shapes its whole text in font.
std::vector<unsigned> harfbuzz_glyphs(cairo_scaled_font_t* font, const std::string& text) {
  std::vector<unsigned> ids;
  FT_Face face = cairo_ft_scaled_font_lock_face(font);
  if (face == nullptr) return ids;
  hb_font_t* hb_font = hb_ft_font_create_referenced(face);
  hb_buffer_t* buffer = hb_buffer_create();
  hb_buffer_add_utf8(buffer, text.data(), static_cast<int>(text.size()), 0,
                     static_cast<int>(text.size()));
  hb_buffer_guess_segment_properties(buffer);
  hb_shape(hb_font, buffer, nullptr, 0);
  unsigned count = 0;
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
  for (unsigned i = 0; i < count; ++i) ids.push_back(info[i].codepoint);
  hb_buffer_destroy(buffer);
  hb_font_destroy(hb_font);
  cairo_ft_scaled_font_unlock_face(font);
  return ids;
}

// A word of a script that shapes by context or runs right to left is drawn as HarfBuzz
// shapes the whole word: Arabic letters in their joined forms, right to left; Hebrew
// right to left; Devanagari with its conjuncts and the vowel sign before its consonant.
// Shaped one character at a time, the glyphs were the letters' own forms in the order
// they are stored.
TEST(RenderTest, WordIsShapedAsAWhole) {
  const char* const words[] = {"مرحبا", "שלום", "हिन्दी", "क्षत्रिय"};
  GlyphCache glyphs(kSize);
  const SheetGeometry geometry{0, 0, kSize / 2, kSize};
  for (const char* word : words) {
    SCOPED_TRACE(word);
    SheetPainter painter(glyphs, geometry);
    place_text(painter, kRow, kColumn, word);
    painter.flush();
    ASSERT_EQ(painter.placed().size(), 1u) << "the word is drawn as one";
    const ShapedCluster& shaped = *painter.placed().front().shaped;
    ASSERT_EQ(shaped.runs.size(), 1u) << "from one font";
    std::vector<unsigned> drawn;
    for (const cairo_glyph_t& g : shaped.runs.front().glyphs) {
      drawn.push_back(static_cast<unsigned>(g.index));
    }
    EXPECT_EQ(drawn, harfbuzz_glyphs(shaped.runs.front().font, word));
    // In visual order: from left to right.
    for (std::size_t i = 1; i < shaped.runs.front().glyphs.size(); ++i) {
      EXPECT_GE(shaped.runs.front().glyphs[i].x, shaped.runs.front().glyphs[i - 1].x - 1e-9);
    }
  }
}

// A character that no installed font has is a box in its cells, and is named; in a run,
// in the cells of its own cluster.
TEST(RenderTest, CharacterWithoutFontIsABox) {
  const struct {
    const char* text;
    int box_cell;  // the cell of the character without a font, from the first
    const char* named;
  } cases[] = {
      {"\uE000", 0, "U+E000"},  // private use, alone
      // An Arabic letter of Unicode 14 in an Arabic word: the word is one run, and the
      // box stands in the letter's own cell.
      {"\u0628\u0870\u0628", 1, "U+0870"},
  };
  GlyphCache glyphs(kSize);
  const SheetGeometry geometry{0, 0, kSize / 2, kSize};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.named);
    Canvas canvas;
    SheetPainter painter(glyphs, geometry);
    place_text(painter, kRow, kColumn, c.text);
    painter.paint(canvas.cr());
    if (painter.missing().empty()) {
      std::printf("an installed font has %s: no box to look at\n", c.named);
      continue;
    }
    EXPECT_NE(painter.missing().message().find(c.named), std::string::npos);
    // The box's left side: a vertical stroke most of the row high, in the left third of
    // the character's cell.
    const int x0 = static_cast<int>((kColumn + c.box_cell) * kSize / 2 * kPixels);
    const int y0 = static_cast<int>(kRow * kSize * kPixels);
    int tallest = 0;
    for (int x = x0; x < x0 + static_cast<int>(kSize / 6 * kPixels); ++x) {
      int dark = 0;
      for (int y = y0; y < y0 + static_cast<int>(kSize * kPixels); ++y) {
        dark += canvas.inked(x, y) ? 1 : 0;
      }
      tallest = std::max(tallest, dark);
    }
    EXPECT_GE(tallest, static_cast<int>(kSize * kPixels * 0.6));
  }
}

// The shaped clusters are forgotten at the end of a sheet once their colour pictures take
// more than the cache's bound, however few they are: a listing of many different emoji
// took memory by the gigabyte while the count of clusters stayed far below its own bound.
TEST(GlyphCacheTest, PicturesCountTowardsItsBound) {
  GlyphCache glyphs(kSize);
  const auto emoji_pair = [](int i) {
    std::string text;
    text::append_utf8(static_cast<char32_t>(0x1F600 + i % 80), text);
    text += "\u200D";
    text::append_utf8(static_cast<char32_t>(0x1F680 + i / 80), text);
    return text;
  };
  if (glyphs.shape(emoji_pair(0)).picture == nullptr) GTEST_SKIP() << "no colour emoji font";
  glyphs.trim();
  EXPECT_GT(glyphs.bytes(), 0u) << "one picture is no reason to start afresh";
  int shaped = 1;
  while (glyphs.bytes() <= (16u << 20) && shaped < 400) glyphs.shape(emoji_pair(shaped++));
  EXPECT_LT(shaped, 400) << "400 pictures took " << glyphs.bytes() << " bytes";
  glyphs.trim();
  EXPECT_EQ(glyphs.bytes(), 0u);
}

}  // namespace
}  // namespace kavprint
