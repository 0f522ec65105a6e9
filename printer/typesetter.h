// SPDX-License-Identifier: MIT
#ifndef KAV_PRINTER_TYPESETTER_H_
#define KAV_PRINTER_TYPESETTER_H_

#include "printer/clusters.h"

namespace kavprint {

// Where the typesetter puts what it places: one sheet at a time.
class SheetSink {
 public:
  virtual ~SheetSink() = default;
  // Places cluster with its first cell at column of row on the current sheet.
  virtual void place(int row, int column, const Cluster& cluster) = 0;
  // Ends the current sheet; what is placed next is on a new one.
  virtual void end_sheet() = 0;
};

// The most clusters of no cells drawn at one place: a cluster holds at most
// text::kLongestCluster bytes, and the marks past these (a line of nothing but combining marks)
// would pile up over one cell without end, unreadable, in memory that the page holds.
inline constexpr int kMostStacked = 2;

// Sets a listing's lines on sheets of columns by rows: every line on a row of its own,
// every cluster in the cells after the one before it. Every form feed ends the page before
// it and starts a new sheet, so that form feeds with nothing between them give an empty
// sheet, as a printer feeds one; the end of a listing after a last form feed and empty
// lines makes no sheet, and a listing with nothing at all in it gives one empty sheet.
// A line longer than a row goes on in the next row and a page longer than a sheet on the
// next sheet, so that nothing is cut off; a form feed right after such a sheet's last row
// ends that page. Clusters of no cells past kMostStacked at one place are left off the
// sheet.
class Typesetter {
 public:
  Typesetter(SheetSink& sink, int columns, int rows) : sink_(sink), columns_(columns), rows_(rows) {}

  void cluster(const Cluster& c);
  void line_end();
  void page_break();
  // Ends the last sheet.
  void end();

  int sheets() const { return sheets_; }

  // Whether a line went on in the next row or a page on the next sheet.
  bool overflowed() const { return overflowed_; }

 private:
  void next_row();
  void end_sheet();

  SheetSink& sink_;
  int columns_;
  int rows_;
  int row_ = 0;
  int column_ = 0;
  int stacked_ = 0;  // clusters of no cells placed since the column last moved
  bool sheet_open_ = false;   // anything placed, or a row passed, since the last sheet
  bool sheet_inked_ = false;  // anything placed since the last sheet
  int sheets_ = 0;
  bool sheet_full_ = false;  // the last sheet ended because its rows were taken
  bool overflowed_ = false;
};

}  // namespace kavprint

#endif  // KAV_PRINTER_TYPESETTER_H_
