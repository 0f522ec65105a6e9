// SPDX-License-Identifier: MIT
#ifndef KAV_FORMATTER_CLUSTER_WRAP_H_
#define KAV_FORMATTER_CLUSTER_WRAP_H_

#include <cstddef>
#include <string_view>
#include <vector>

#include "formatter/cell_wrap.h"
#include "text/code_page.h"

// How the clusters of a text under UTF-8 go into the sub-lines of a cell, one cluster at a
// time: the definition that the fast wrap (cell_wrap.cpp) is held to, its way for the
// characters that its runs do not take, and the wrap of the texts that are never held
// whole (long_record.h).
namespace kavrile7 {

// Places the cluster `cluster` (see text::first_cluster), of `cluster_cells` cells, in the
// open sub-line of `cells` cells: after them where it fits into the width w; else at the
// start of the next sub-line, the open one ending before it; and a cluster wider than w
// is cut between its characters, each piece of a sub-line holding the characters that
// fit, measured as a text of their own (a character always fits into an empty sub-line).
// Sub-lines that end go to sub_lines, at offsets counted from `at`, the place of the
// cluster's first byte. Returns the cells of the open sub-line after the cluster.
std::size_t place_cluster(std::string_view cluster, std::size_t at, std::size_t cluster_cells,
                          std::size_t cells, std::size_t w, const text::CodePage& code_page,
                          std::vector<SubLine>& sub_lines);

// The last cluster that a run of the fast wrap (cell_wrap.cpp) placed, ASCII or
// three-byte characters that join nothing but their marks, which the characters after it
// may join.
struct RunEnd {
  std::size_t at;  // where its first character begins; none: the end of the text
  // Once a character has joined it beyond the run: the sub-lines and the open sub-line's
  // cells before it, and its cells so far.
  bool joined = false;
  std::size_t sub_lines = 0;
  std::size_t cells = 0;
  std::size_t cluster_cells = 0;
};

// Where the fast wrap stands after place_after_run.
struct AfterRun {
  std::size_t next;   // where the next character begins
  std::size_t cells;  // of the open sub-line
  RunEnd run;
};

// The fast wrap's way for the character at i of text[from, size), which no run takes,
// after `cells` cells of the open sub-line: a mark, joiner or spacing mark adds its cells
// to the run's last cluster, which is placed again from where it was placed; any other
// character that may join that cluster has it read again from where it begins; the rest
// begin a cluster of their own. Sub-lines that end go to sub_lines, at places in text.
// Takes and gives its state by value, so that the wrap's loops keep theirs in registers.
AfterRun place_after_run(std::string_view text, std::size_t from, std::size_t size, std::size_t i,
                         std::size_t w, const text::CodePage& code_page,
                         std::vector<SubLine>& sub_lines, std::size_t cells, RunEnd run);

// The wrap by cells of a text that comes in pieces, in memory that does not grow with it:
// the sub-lines that wrap_by_cells gives the whole text (wrap_lines_by_cells when lines),
// their ends counted from the start of the text. Each piece is cut as far as its clusters
// are known to end; the rest, at most a cluster and a character, comes again with the next.
class CellWrapper {
 public:
  // Precondition: width >= 2.
  CellWrapper(int width, const text::CodePage& code_page, bool lines)
      : w_(static_cast<std::size_t>(width)), code_page_(&code_page), lines_(lines) {}

  // Cuts bytes, the text from where the last call stopped on; more tells whether the text
  // goes on after them. Appends the sub-lines that end to sub_lines and returns how many
  // of the bytes it has cut: all of them unless more.
  std::size_t cut(std::string_view bytes, bool more, std::vector<SubLine>& sub_lines);

  // After the text's last byte has been cut: appends its last sub-line, if any.
  void finish(std::vector<SubLine>& sub_lines);

 private:
  std::size_t w_;
  const text::CodePage* code_page_;
  bool lines_;
  std::size_t offset_ = 0;  // bytes of the text cut so far
  std::size_t cells_ = 0;   // of the open sub-line
  bool fresh_ = false;      // the last byte cut was a line end
};

}  // namespace kavrile7

#endif  // KAV_FORMATTER_CLUSTER_WRAP_H_
