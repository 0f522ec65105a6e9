// SPDX-License-Identifier: MIT
#include "printer/page_layout.h"

#include <algorithm>
#include <cmath>

namespace kavprint {
namespace {

// The largest size at which extent fits a sheet of width by height points.
double fitting_size(double width, double height, const ListingExtent& extent) {
  double size = kLargestSize;
  if (extent.widest_cells > 0) {
    size = std::min(size, 0.98 * 2 * (width - 2 * kMargin) / static_cast<double>(extent.widest_cells));
  }
  if (extent.longest_page > 0) {
    size = std::min(size, 0.98 * (height - 2 * kMargin) / static_cast<double>(extent.longest_page));
  }
  return size;
}

}  // namespace

double largest_size_for(const Paper& paper) {
  return std::min(paper.width, paper.height) - 2 * kMargin;
}

PageLayout choose_layout(const Paper& paper, Orientation orientation, double font_size,
                         const ListingExtent& extent) {
  const double portrait = fitting_size(paper.width, paper.height, extent);
  const double landscape = fitting_size(paper.height, paper.width, extent);
  PageLayout layout;
  layout.landscape = orientation == Orientation::Landscape ||
                     (orientation == Orientation::Auto && landscape > portrait);
  layout.page_width = layout.landscape ? paper.height : paper.width;
  layout.page_height = layout.landscape ? paper.width : paper.height;
  const double fitting = layout.landscape ? landscape : portrait;
  layout.font_size = font_size > 0 ? font_size : std::max(fitting, kSmallestSize);
  // A whole number of cells and rows; the small term keeps an exact fit from rounding down.
  layout.columns = std::max(
      1, static_cast<int>(std::floor((layout.page_width - 2 * kMargin) / (layout.font_size / 2) + 1e-9)));
  layout.rows = std::max(
      1, static_cast<int>(std::floor((layout.page_height - 2 * kMargin) / layout.font_size + 1e-9)));
  layout.fits = layout.columns >= extent.widest_cells && layout.rows >= extent.longest_page;
  return layout;
}

}  // namespace kavprint
