// SPDX-License-Identifier: MIT
#include "printer/typesetter.h"

namespace kavprint {

void Typesetter::end_sheet() {
  sink_.end_sheet();
  ++sheets_;
  row_ = 0;
  column_ = 0;
  sheet_open_ = false;
  sheet_inked_ = false;
}

void Typesetter::next_row() {
  column_ = 0;
  sheet_open_ = true;
  if (++row_ >= rows_) end_sheet();
}

void Typesetter::cluster(const Cluster& c) {
  if (column_ > 0 && column_ + c.cells > columns_) next_row();
  sink_.place(row_, column_, c);
  column_ += c.cells;
  sheet_open_ = true;
  sheet_inked_ = true;
}

void Typesetter::line_end() { next_row(); }

void Typesetter::page_break() {
  if (sheet_open_) end_sheet();
}

void Typesetter::end() {
  if (sheet_inked_ || sheets_ == 0) end_sheet();
}

}  // namespace kavprint
