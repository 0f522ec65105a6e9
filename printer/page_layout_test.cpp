// SPDX-License-Identifier: MIT
#include "printer/page_layout.h"

#include <gtest/gtest.h>

namespace kavprint {
namespace {

// A size of 0 lets choose_layout pick one. For the empty listing both extents are 0, so
// fitting_size leaves both orientations at kLargestSize; since landscape is then not larger,
// portrait is kept with size 10.
TEST(PageLayoutTest, ChoosesSizeAndOrientation) {
  const struct {
    const char* what;
    Paper paper;
    Orientation orientation;
    double size;
    ListingExtent extent;
    bool landscape;
    double font_size;  // 0: only check that it is below 10 and fits
    bool fits;
  } cases[] = {
      {"small listing: largest size, portrait", kA4, Orientation::Auto, 0, {46, 30}, false, 10,
       true},
      {"wide listing: landscape gives the larger font", kA4, Orientation::Auto, 0, {200, 30}, true,
       0, true},
      {"long page: portrait", kA4, Orientation::Auto, 0, {80, 90}, false, 0, true},
      {"asked for landscape", kA4, Orientation::Landscape, 0, {46, 30}, true, 10, true},
      {"letter", kLetter, Orientation::Auto, 0, {46, 30}, false, 10, true},
      {"too large to read: smallest size, does not fit", kA4, Orientation::Auto, 0, {5000, 30},
       true, kSmallestSize, false},
      {"size given that fits", kA4, Orientation::Portrait, 6, {46, 30}, false, 6, true},
      {"size given that does not fit", kA4, Orientation::Portrait, 12, {200, 30}, false, 12,
       false},
      {"empty listing", kA4, Orientation::Auto, 0, {0, 0}, false, 10, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const PageLayout layout = choose_layout(c.paper, c.orientation, c.size, c.extent);
    EXPECT_EQ(layout.landscape, c.landscape);
    if (c.font_size > 0) {
      EXPECT_DOUBLE_EQ(layout.font_size, c.font_size);
    } else {
      EXPECT_LT(layout.font_size, kLargestSize);
    }
    EXPECT_EQ(layout.fits, c.fits);
    // page_width and page_height describe the sheet as turned, so this checks that the paper's
    // sides are swapped exactly when landscape is chosen.
    EXPECT_EQ(layout.page_width > layout.page_height, layout.landscape);
    // The grid fits on the sheet inside the margins.
    EXPECT_LE(kMargin * 2 + layout.columns * layout.font_size / 2, layout.page_width + 1e-6);
    EXPECT_LE(kMargin * 2 + layout.rows * layout.font_size, layout.page_height + 1e-6);
    // Only a fitting layout promises a grid as large as the listing; otherwise lines wrap and
    // pages go on to the next sheet.
    if (layout.fits) {
      EXPECT_GE(layout.columns, c.extent.widest_cells);
      EXPECT_GE(layout.rows, c.extent.longest_page);
    }
  }
}

}  // namespace
}  // namespace kavprint
