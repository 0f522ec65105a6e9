// SPDX-License-Identifier: MIT
// Clusters drawn onto pixels by the painter, as a printer at 150 dots per inch would show
// them: each one's ink stays inside its cells and row.

#include <cairo.h>
#include <gtest/gtest.h>

#include <string>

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

TEST(RenderTest, NoGlyphLeavesItsCells) {
  const char* const texts[] = {
      "山", "あ", "김", "각", "𠮷", "ｱ", "Ｗ", "（", "W", "g", "É", "e\u0301", "α", "ς",
      "Ж", "@", "☕", "🍣", "👨‍👩‍👧", "👍🏽", "🇯🇵", "\u2764\uFE0F", "\uFFFD", "\uE000",
  };
  GlyphCache glyphs(kSize);
  const SheetGeometry geometry{0, 0, kSize / 2, kSize};
  for (const char* t : texts) {
    SCOPED_TRACE(t);
    const Cluster cluster = cluster_of(t);
    ASSERT_GT(cluster.cells, 0);
    Canvas canvas;
    SheetPainter painter(glyphs, geometry);
    painter.place(kRow, kColumn, cluster);
    painter.paint(canvas.cr());
    // The cells in pixels; a pixel that the edge passes through may be touched.
    const double px = kDpi / 72;
    const double x0 = kColumn * geometry.cell_width * px, x1 = x0 + cluster.cells * geometry.cell_width * px;
    const double y0 = kRow * kSize * px, y1 = y0 + kSize * px;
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

// A character that no installed font has is a box in its cells, and is named.
TEST(RenderTest, CharacterWithoutFontIsABox) {
  GlyphCache glyphs(kSize);
  const Cluster cluster = cluster_of("\uE000");
  if (glyphs.shape(cluster.text).missing.empty()) {
    GTEST_SKIP() << "an installed font has U+E000";
  }
  Canvas canvas;
  const SheetGeometry geometry{0, 0, kSize / 2, kSize};
  SheetPainter painter(glyphs, geometry);
  painter.place(kRow, kColumn, cluster);
  painter.paint(canvas.cr());
  // A vertical stroke at the box's left side, within the cell.
  const double px = kDpi / 72;
  const int y = static_cast<int>((kRow + 0.5) * kSize * px);
  int inked = 0;
  for (int x = static_cast<int>(kColumn * kSize / 2 * px);
       x < static_cast<int>((kColumn + 1) * kSize / 2 * px); ++x) {
    inked += canvas.inked(x, y) ? 1 : 0;
  }
  EXPECT_GE(inked, 2);
  EXPECT_NE(painter.missing().message().find("U+E000"), std::string::npos);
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
