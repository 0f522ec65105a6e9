// SPDX-License-Identifier: MIT
#ifndef KAV_PRINTER_BOX_DRAWING_H_
#define KAV_PRINTER_BOX_DRAWING_H_

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace kavprint {

// The weight of one arm of a box-drawing character.
enum class Weight : std::uint8_t { None = 0, Light = 1, Heavy = 2, Double = 3 };

// The arms of a box-drawing character, from the centre of its cells to their edges, and
// how they are drawn.
struct BoxArms {
  Weight left = Weight::None;
  Weight right = Weight::None;
  Weight up = Weight::None;
  Weight down = Weight::None;
  int dashes = 0;         // 0: solid; 2, 3 or 4 dashes per cell
  bool diagonal_up = false;    // from the lower left corner to the upper right
  bool diagonal_down = false;  // from the upper left corner to the lower right
};

// Whether c is drawn as lines: U+2500..U+257F.
inline bool is_box_drawing(char32_t c) { return c >= 0x2500 && c <= 0x257F; }

// The arms of box-drawing character c (is_box_drawing(c)). The rounded corners
// U+256D..U+2570 are drawn as square ones.
BoxArms box_arms(char32_t c);

// The character that follows a one-cell box-drawing character in a listing made with
// ambiguous characters narrow, so that the two fill the two cells of one: the horizontal
// bar of the weight of its right arm, or a space when it has none.
char32_t continuation_of(char32_t box);

// The widths of the strokes, in points.
struct StrokeWidths {
  double light;
  double heavy;
};

// The strokes of width light and heavy for a font of size points: light is at least half
// a point, so that it is at least one pixel at 150 dots per inch, and heavy 2.2 times it.
StrokeWidths stroke_widths(double size);

// An axis-aligned rectangle to fill, in points.
struct Rect {
  double x0, y0, x1, y1;
};

// A straight stroke of the given width.
struct Line {
  double x0, y0, x1, y1, width;
};

// Collects the strokes of the box-drawing characters of one sheet and joins the
// horizontal and vertical pieces that meet into single rectangles, so that a rule is one
// shape from end to end and shows no seam where one character's piece meets the next.
// Pieces meet only when their coordinates are equal: callers compute the edges of the
// cells of a grid position the same way every time.
class RuleCanvas {
 public:
  explicit RuleCanvas(const StrokeWidths& widths) : widths_(widths) {}

  // Adds the strokes of box-drawing character c in the box x0..x1 by y0..y1.
  void add(char32_t c, double x0, double y0, double x1, double y1);

  // The joined solid strokes, each run of touching or overlapping pieces of one weight on
  // one line as one rectangle.
  std::vector<Rect> rectangles() const;
  // The dashes and diagonals, which are not joined.
  const std::vector<Line>& lines() const { return lines_; }

  void clear();

 private:
  // Pieces on one line: (centre, width) -> [(from, to)].
  using Pieces = std::map<std::pair<double, double>, std::vector<std::pair<double, double>>>;
  void add_horizontal(double y, double width, double from, double to, int dashes);
  void add_vertical(double x, double width, double from, double to, int dashes);
  double width_of(Weight w) const;

  StrokeWidths widths_;
  Pieces horizontal_;
  Pieces vertical_;
  std::vector<Line> lines_;
};

}  // namespace kavprint

#endif  // KAV_PRINTER_BOX_DRAWING_H_
