// SPDX-License-Identifier: MIT
#include "formatter/cluster_wrap.h"

#include "text/clusters.h"

namespace kavrile7 {

std::size_t place_cluster(std::string_view cluster, std::size_t at, std::size_t cluster_cells,
                          std::size_t cells, std::size_t w, const text::CodePage& code_page,
                          std::vector<SubLine>& sub_lines) {
  if (cells + cluster_cells <= w) return cells + cluster_cells;
  if (cluster_cells <= w) {
    sub_lines.push_back({at, static_cast<int>(cells)});
    return cluster_cells;
  }
  // Wider than a sub-line: a character at a time, from where the open one stands.
  const auto* p = reinterpret_cast<const unsigned char*>(cluster.data());
  std::size_t before = cells;  // of the open sub-line, before the piece
  text::CellCounter piece(code_page);
  for (std::size_t i = 0; i < cluster.size();) {
    const text::Character c =
        text::utf8_character(p + i, cluster.size() - i, code_page.narrow_ambiguous);
    text::CellCounter longer = piece;
    longer.add(c);
    if (before + static_cast<std::size_t>(longer.cells()) > w) {
      sub_lines.push_back(
          {at + i, static_cast<int>(before + static_cast<std::size_t>(piece.cells()))});
      before = 0;
      longer = text::CellCounter(code_page);
      longer.add(c);
    }
    piece = longer;
    i += c.bytes;
  }
  return before + static_cast<std::size_t>(piece.cells());
}

std::size_t CellWrapper::cut(std::string_view bytes, bool more, std::vector<SubLine>& sub_lines) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    if (lines_ && bytes[i] == '\n') {
      // The line end ends the open sub-line, or is an empty one; the text goes on at the
      // start of the next.
      sub_lines.push_back({offset_ + i + 1, static_cast<int>(cells_)});
      cells_ = 0;
      fresh_ = true;
      ++i;
      continue;
    }
    const std::size_t lf = lines_ ? bytes.find('\n', i) : std::string_view::npos;
    const std::size_t stop = lf == std::string_view::npos ? bytes.size() : lf;
    const text::ClusterSize c = text::first_cluster(*code_page_, bytes.substr(i, stop - i));
    // The cluster is known to end where a line end follows it, or a whole character that
    // does not join it (every character has at most four bytes).
    if (more && lf == std::string_view::npos && i + c.bytes + 4 > bytes.size()) break;
    cells_ = place_cluster(bytes.substr(i, c.bytes), offset_ + i, static_cast<std::size_t>(c.cells),
                           cells_, w_, *code_page_, sub_lines);
    fresh_ = false;
    i += c.bytes;
  }
  offset_ += i;
  return i;
}

void CellWrapper::finish(std::vector<SubLine>& sub_lines) {
  if (offset_ == 0) return;
  // A text that ended at a line end has one more sub-line, empty.
  sub_lines.push_back({offset_, fresh_ ? 0 : static_cast<int>(cells_)});
}

}  // namespace kavrile7
