// SPDX-License-Identifier: MIT
#include "printer/box_drawing.h"

#include <algorithm>
#include <string_view>

namespace kavprint {
namespace {

// The arms of U+2500..U+257F: left, right, up and down, 0 none, 1 light, 2 heavy,
// 3 double, from the characters' names.
constexpr std::string_view kArms[128] = {
    "1100", "2200", "0011", "0022", "1100", "2200", "0011", "0022",  // 2500 ─━│┃┄┅┆┇
    "1100", "2200", "0011", "0022", "0101", "0201", "0102", "0202",  // 2508 ┈┉┊┋┌┍┎┏
    "1001", "2001", "1002", "2002", "0110", "0210", "0120", "0220",  // 2510 ┐┑┒┓└┕┖┗
    "1010", "2010", "1020", "2020", "0111", "0211", "0121", "0112",  // 2518 ┘┙┚┛├┝┞┟
    "0122", "0221", "0212", "0222", "1011", "2011", "1021", "1012",  // 2520 ┠┡┢┣┤┥┦┧
    "1022", "2021", "2012", "2022", "1101", "2101", "1201", "2201",  // 2528 ┨┩┪┫┬┭┮┯
    "1102", "2102", "1202", "2202", "1110", "2110", "1210", "2210",  // 2530 ┰┱┲┳┴┵┶┷
    "1120", "2120", "1220", "2220", "1111", "2111", "1211", "2211",  // 2538 ┸┹┺┻┼┽┾┿
    "1121", "1112", "1122", "2121", "1221", "2112", "1212", "2221",  // 2540 ╀╁╂╃╄╅╆╇
    "2212", "2122", "1222", "2222", "1100", "2200", "0011", "0022",  // 2548 ╈╉╊╋╌╍╎╏
    "3300", "0033", "0301", "0103", "0303", "3001", "1003", "3003",  // 2550 ═║╒╓╔╕╖╗
    "0310", "0130", "0330", "3010", "1030", "3030", "0311", "0133",  // 2558 ╘╙╚╛╜╝╞╟
    "0333", "3011", "1033", "3033", "3301", "1103", "3303", "3310",  // 2560 ╠╡╢╣╤╥╦╧
    "1130", "3330", "3311", "1133", "3333", "0101", "1001", "1010",  // 2568 ╨╩╪╫╬╭╮╯
    "0110", "0000", "0000", "0000", "1000", "0010", "0100", "0001",  // 2570 ╰╱╲╳╴╵╶╷
    "2000", "0020", "0200", "0002", "1200", "0012", "2100", "0021",  // 2578 ╸╹╺╻╼╽╾╿
};

// Maps a table digit '0'..'3' to the Weight with that value: None, Light, Heavy or Double.
Weight weight(char digit) { return static_cast<Weight>(digit - '0'); }

// Joins the sorted pieces of one line that touch or overlap.
void join(std::vector<std::pair<double, double>> pieces, double centre, double width,
          bool horizontal, std::vector<Rect>& out) {
  // Pieces come by value, so sorting here leaves the canvas unchanged; sorting by start lets one
  // pass find each run, since a piece that starts after the current end begins a new run.
  std::sort(pieces.begin(), pieces.end());
  std::size_t i = 0;
  while (i < pieces.size()) {
    double from = pieces[i].first;
    double to = pieces[i].second;
    // A piece that starts exactly where the run ends joins it, so (0,5), (5,10), (12,15) become
    // the runs 0..10 and 12..15.
    for (++i; i < pieces.size() && pieces[i].first <= to; ++i) to = std::max(to, pieces[i].second);
    if (horizontal) {
      out.push_back({from, centre - width / 2, to, centre + width / 2});
    } else {
      out.push_back({centre - width / 2, from, centre + width / 2, to});
    }
  }
}

}  // namespace

BoxArms box_arms(char32_t c) {
  // Requires is_box_drawing(c): the index runs 0..127 into the 128 table entries, and any other c
  // reads outside the table.
  const std::string_view a = kArms[c - 0x2500];
  BoxArms arms{weight(a[0]), weight(a[1]), weight(a[2]), weight(a[3])};
  // U+2504..U+2507 give (c - 0x2504) / 4 == 0, so 3 dashes; U+2508..U+250B give 1, so 4; U+2509,
  // for example, gives 5 / 4 = 1.
  if (c >= 0x2504 && c <= 0x250B) arms.dashes = (c - 0x2504) / 4 == 0 ? 3 : 4;
  if (c >= 0x254C && c <= 0x254F) arms.dashes = 2;
  // U+2573 sets both flags and is drawn as two crossing diagonals.
  arms.diagonal_up = c == 0x2571 || c == 0x2573;
  arms.diagonal_down = c == 0x2572 || c == 0x2573;
  return arms;
}

char32_t continuation_of(char32_t box) {
  // Only the right arm counts: ┥ has a heavy left arm but no right one, so it continues with a
  // space.
  switch (box_arms(box).right) {
    case Weight::Light:
      return U'─';
    case Weight::Heavy:
      return U'━';
    case Weight::Double:
      return U'═';
    default:
      return U' ';
  }
}

StrokeWidths stroke_widths(double size) {
  // At size 10, light is max(0.5, 0.7) = 0.7 and heavy 1.54; at size 4, 0.28 is raised to 0.5.
  const double light = std::max(0.5, size * 0.07);
  return {light, light * 2.2};
}

double RuleCanvas::width_of(Weight w) const {
  // Double and None also get the light width, since a double arm is drawn as two light strokes.
  return w == Weight::Heavy ? widths_.heavy : widths_.light;
}

void RuleCanvas::add(char32_t c, double x0, double y0, double x1, double y1) {
  const BoxArms a = box_arms(c);
  const double cx = (x0 + x1) / 2;
  const double cy = (y0 + y1) / 2;
  // Diagonals always use the light width and join the unjoined lines, from corner to corner of the
  // box.
  if (a.diagonal_up) lines_.push_back({x0, y1, x1, y0, widths_.light});
  if (a.diagonal_down) lines_.push_back({x0, y0, x1, y1, widths_.light});
  // A dashed character has left equal to right and up equal to down, so its left and up arms alone
  // each give one line across the whole cell.
  if (a.dashes != 0) {
    // The dashed lines are straight through the character, the dashes spread over it.
    if (a.left != Weight::None) add_horizontal(cy, width_of(a.left), x0, x1, a.dashes);
    if (a.up != Weight::None) add_vertical(cx, width_of(a.up), y0, y1, a.dashes);
    return;
  }
  // A double line is two light lines this far either side of the centre line.
  const double gap = widths_.light * 1.25;
  // Each arm reaches past the centre by half the width of the widest crossing arm, so that
  // corners are square and joints filled.
  const auto reach = [&](Weight p, Weight q) {
    // The max compares enum values, so Double > Heavy > Light; for Double the reach is the far
    // edge of the outer stroke.
    const Weight w = std::max(p, q);
    if (w == Weight::None) return 0.0;
    return w == Weight::Double ? gap + widths_.light / 2 : width_of(w) / 2;
  };
  // Horizontal arms reach as far as half the widest vertical arm: for ┬ with light 0.7 the reach
  // is 0.35, which is why its joined column starts at 5 - 0.35.
  const double h_reach = reach(a.up, a.down);
  const double v_reach = reach(a.left, a.right);
  const auto horizontal = [&](Weight w, double from, double to) {
    if (w == Weight::Double) {
      add_horizontal(cy - gap, widths_.light, from, to, 0);
      add_horizontal(cy + gap, widths_.light, from, to, 0);
    } else if (w != Weight::None) {
      add_horizontal(cy, width_of(w), from, to, 0);
    }
  };
  const auto vertical = [&](Weight w, double from, double to) {
    if (w == Weight::Double) {
      add_vertical(cx - gap, widths_.light, from, to, 0);
      add_vertical(cx + gap, widths_.light, from, to, 0);
    } else if (w != Weight::None) {
      add_vertical(cx, width_of(w), from, to, 0);
    }
  };
  // The left and right arms overlap across the centre, so join() merges them into one piece on
  // that line.
  horizontal(a.left, x0, cx + h_reach);
  horizontal(a.right, cx - h_reach, x1);
  vertical(a.up, y0, cy + v_reach);
  vertical(a.down, cy - v_reach, y1);
}

void RuleCanvas::add_horizontal(double y, double width, double from, double to, int dashes) {
  if (dashes == 0) {
    // Pieces are grouped under their exact (centre, width) as the map key, so only strokes with
    // equal coordinates and widths are joined.
    horizontal_[{y, width}].emplace_back(from, to);
    return;
  }
  // Dashes of the arm: each a half of its share of the arm, centred in that share.
  const double share = (to - from) / dashes;
  for (int i = 0; i < dashes; ++i) {
    const double start = from + share * (i + 0.25);
    lines_.push_back({start, y, start + share / 2, y, width});
  }
}

void RuleCanvas::add_vertical(double x, double width, double from, double to, int dashes) {
  if (dashes == 0) {
    vertical_[{x, width}].emplace_back(from, to);
    return;
  }
  const double share = (to - from) / dashes;
  for (int i = 0; i < dashes; ++i) {
    const double start = from + share * (i + 0.25);
    lines_.push_back({x, start, x, start + share / 2, width});
  }
}

std::vector<Rect> RuleCanvas::rectangles() const {
  std::vector<Rect> out;
  // Each stroke of a double line has its own centre and so forms its own rectangle.
  for (const auto& [line, pieces] : horizontal_) join(pieces, line.first, line.second, true, out);
  for (const auto& [line, pieces] : vertical_) join(pieces, line.first, line.second, false, out);
  return out;
}

void RuleCanvas::clear() {
  // Empties all three collections, so the same canvas can collect the strokes of a fresh sheet.
  horizontal_.clear();
  vertical_.clear();
  lines_.clear();
}

}  // namespace kavprint
