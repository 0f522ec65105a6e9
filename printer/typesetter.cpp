// SPDX-License-Identifier: MIT
#include "printer/typesetter.h"

namespace kavprint {

void Typesetter::end_sheet() {
  sink_.end_sheet();
  ++sheets_;
  row_ = 0;
  column_ = 0;
  stacked_ = 0;
  sheet_open_ = false;
  sheet_inked_ = false;
}

void Typesetter::next_row() {
  column_ = 0;
  stacked_ = 0;
  sheet_open_ = true;
  if (++row_ >= rows_) {
    end_sheet();
    sheet_full_ = true;
  }
}

void Typesetter::cluster(const Cluster& c) {
  if (c.cells == 0 && stacked_ == kMostStacked) return;
  stacked_ = c.cells == 0 ? stacked_ + 1 : 0;
  if (column_ > 0 && column_ + c.cells > columns_) {
    overflowed_ = true;
    next_row();
  }
  // Text on the sheet after a full one, with no form feed between: the page went on.
  if (sheet_full_) overflowed_ = true;
  sheet_full_ = false;
  sink_.place(row_, column_, c);
  column_ += c.cells;
  sheet_open_ = true;
  sheet_inked_ = true;
}

void Typesetter::line_end() {
  if (sheet_full_) overflowed_ = true;  // an empty line past the sheet: a sheet more
  next_row();
}

void Typesetter::page_break() {
  // A sheet that its rows ended, with nothing after it, is the page that this form feed
  // ends; any other page ends here, an empty one too.
  const bool ended = sheet_full_ && !sheet_open_;
  sheet_full_ = false;
  if (!ended) end_sheet();
}

void Typesetter::end() {
  if (sheet_inked_ || sheets_ == 0) end_sheet();
}

}  // namespace kavprint
