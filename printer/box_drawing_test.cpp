// SPDX-License-Identifier: MIT
#include "printer/box_drawing.h"

#include <gtest/gtest.h>

namespace kavprint {
namespace {

TEST(BoxDrawingTest, ArmsFollowTheNames) {
  constexpr Weight N = Weight::None, L = Weight::Light, H = Weight::Heavy, D = Weight::Double;
  const struct {
    char32_t c;
    Weight left, right, up, down;
  } cases[] = {
      {U'─', L, L, N, N}, {U'│', N, N, L, L}, {U'┌', N, L, N, L}, {U'┘', L, N, L, N},
      {U'┼', L, L, L, L}, {U'┝', N, H, L, L}, {U'┿', H, H, L, L}, {U'┥', H, N, L, L},
      {U'━', H, H, N, N}, {U'┃', N, N, H, H}, {U'╋', H, H, H, H}, {U'┞', N, L, H, L},
      {U'╆', L, H, L, H}, {U'═', D, D, N, N}, {U'╬', D, D, D, D}, {U'╒', N, D, N, L},
      {U'╭', N, L, N, L}, {U'╼', L, H, N, N}, {U'╿', N, N, H, L},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<unsigned>(c.c));
    const BoxArms a = box_arms(c.c);
    EXPECT_EQ(a.left, c.left);
    EXPECT_EQ(a.right, c.right);
    EXPECT_EQ(a.up, c.up);
    EXPECT_EQ(a.down, c.down);
  }
  EXPECT_TRUE(box_arms(U'╳').diagonal_up && box_arms(U'╳').diagonal_down);
}

// Every dashed line by its name: triple, quadruple or double dash, light or heavy, across
// or down.
TEST(BoxDrawingTest, DashedLines) {
  constexpr Weight N = Weight::None, L = Weight::Light, H = Weight::Heavy;
  const struct {
    char32_t c;
    int dashes;
    Weight across, down;
  } cases[] = {
      {U'┄', 3, L, N}, {U'┅', 3, H, N}, {U'┆', 3, N, L}, {U'┇', 3, N, H},
      {U'┈', 4, L, N}, {U'┉', 4, H, N}, {U'┊', 4, N, L}, {U'┋', 4, N, H},
      {U'╌', 2, L, N}, {U'╍', 2, H, N}, {U'╎', 2, N, L}, {U'╏', 2, N, H},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<unsigned>(c.c));
    const BoxArms a = box_arms(c.c);
    EXPECT_EQ(a.dashes, c.dashes);
    EXPECT_EQ(a.left, c.across);
    EXPECT_EQ(a.right, c.across);
    EXPECT_EQ(a.up, c.down);
    EXPECT_EQ(a.down, c.down);
  }
  EXPECT_EQ(box_arms(U'─').dashes, 0);
  EXPECT_EQ(box_arms(U'┌').dashes, 0);
}

// As the formatter writes a rule character of one cell in the narrow setting.
TEST(BoxDrawingTest, Continuations) {
  EXPECT_EQ(continuation_of(U'┌'), U'─');
  EXPECT_EQ(continuation_of(U'┼'), U'─');
  EXPECT_EQ(continuation_of(U'┝'), U'━');
  EXPECT_EQ(continuation_of(U'┿'), U'━');
  EXPECT_EQ(continuation_of(U'│'), U' ');
  EXPECT_EQ(continuation_of(U'┥'), U' ');
  EXPECT_EQ(continuation_of(U'┐'), U' ');
}

// A column of bars and joints down a table is one rectangle from the top rule's centre
// to the bottom rule's, and a rule across is one from its left end to its right end.
TEST(BoxDrawingTest, RulesAreJoinedAcrossCells) {
  RuleCanvas canvas(stroke_widths(10));
  const char32_t column[] = {U'┬', U'│', U'┿', U'│', U'┼', U'│', U'┴'};
  for (int row = 0; row < 7; ++row) canvas.add(column[row], 10, row * 10.0, 20, row * 10.0 + 10);
  const char32_t rule[] = {U'├', U'─', U'─', U'┼', U'─', U'┤'};
  for (int i = 0; i < 6; ++i) canvas.add(rule[i], 100 + i * 10.0, 0, 110 + i * 10.0, 10);
  int vertical = 0;
  int light_horizontal = 0;
  for (const Rect& r : canvas.rectangles()) {
    if (r.x0 >= 100 && r.y1 - r.y0 < 2) {
      ++light_horizontal;
      EXPECT_DOUBLE_EQ(r.x0, 105 - 0.7 / 2);  // from the centre of ├
      EXPECT_DOUBLE_EQ(r.x1, 155 + 0.7 / 2);  // to the centre of ┤
    }
    if (r.x0 < 100 && r.y1 - r.y0 > 2) {
      ++vertical;
      EXPECT_DOUBLE_EQ(r.y0, 5 - 0.7 / 2);  // from the centre of ┬, past its arms
      EXPECT_DOUBLE_EQ(r.y1, 65 + 0.7 / 2);  // to the centre of ┴, past its arms
      EXPECT_DOUBLE_EQ((r.x0 + r.x1) / 2, 15);
    }
  }
  EXPECT_EQ(vertical, 1);
  EXPECT_EQ(light_horizontal, 1);
}

TEST(BoxDrawingTest, HeavyStrokesAreHeavier) {
  const StrokeWidths w = stroke_widths(10);
  EXPECT_GE(w.light, 0.5);
  EXPECT_GT(w.heavy, w.light * 2);
  EXPECT_GE(stroke_widths(4).light, 0.5);  // at least a pixel at 150 dots per inch
}

}  // namespace
}  // namespace kavprint
