// SPDX-License-Identifier: MIT
#include "printer/script_runs.h"

#include "text/script_class.h"
#include "text/utf8.h"

namespace kavprint {
namespace {

// The class of a cluster: the class of its first character; blanks stand between words,
// box-drawing characters end a cell line.
text::ScriptClass class_of(const Cluster& cluster) {
  // Box clusters count as Other and blank clusters as Between. A text cluster takes the script
  // class of its first decoded character, and Other when that character does not decode.
  switch (cluster.kind) {
    case ClusterKind::Box:
      return text::ScriptClass::Other;
    case ClusterKind::Blank:
      return text::ScriptClass::Between;
    case ClusterKind::Text:
      break;
  }
  const auto* p = reinterpret_cast<const unsigned char*>(cluster.text.data());
  const int length = text::utf8_sequence_length(p, cluster.text.size());
  if (length == 0) return text::ScriptClass::Other;
  return text::script_class(text::utf8_decode(p, length));
}

}  // namespace

// The column just past the last cluster taken, counting held blanks. A run followed by held blanks
// therefore continues only after those blanks.
int RunBuilder::end_column() const {
  return held_.empty() ? run_.column + run_.cells
                       : held_.back().column + held_.back().cluster.cells;
}

// Records the cluster's column, cells and byte range in the run's text. Cells are counted from the
// run's start column: a run at column 4 that takes a 2-cell cluster at column 6 spans 4 cells.
void RunBuilder::append(int column, const Cluster& cluster) {
  const std::size_t begin = run_.text.size();
  run_.text += cluster.text;
  run_.parts.push_back({column, cluster.cells, begin, run_.text.size()});
  run_.cells = column + cluster.cells - run_.column;
}

void RunBuilder::add(int row, int column, const Cluster& cluster) {
  // A cluster on another row, or not right after the run, ends the run.
  if (open_ && (row != run_.row || column != end_column())) finish();
  const text::ScriptClass cls = class_of(cluster);
  // Held blanks count towards kLongestRun because they would join the run.
  const bool fits = run_.text.size() + held_bytes_ + cluster.text.size() <= kLongestRun;
  if (cls == text::ScriptClass::Shaped) {
    if (open_ && fits) {
      // Held blanks between two shaped clusters become part of the run, so the run stays one
      // piece.
      for (const Held& h : held_) append(h.column, h.cluster);
      held_.clear();
      held_bytes_ = 0;
    } else {
      finish();
      open_ = true;
      run_.row = row;
      run_.column = column;
    }
    append(column, cluster);
    return;
  }
  if (cls == text::ScriptClass::Between && open_ && fits) {
    // Held back until a shaped cluster follows, which makes it part of the run.
    held_.push_back({column, cluster});
    held_bytes_ += cluster.text.size();
    return;
  }
  finish();
  sink_.cluster(row, column, cluster);
}

void RunBuilder::finish() {
  if (!open_) return;
  sink_.run(run_);
  // Without a shaped cluster after them, held blanks go out one by one after the run.
  for (const Held& h : held_) sink_.cluster(run_.row, h.column, h.cluster);
  open_ = false;
  run_.text.clear();
  run_.parts.clear();
  run_.cells = 0;
  held_.clear();
  held_bytes_ = 0;
}

}  // namespace kavprint
