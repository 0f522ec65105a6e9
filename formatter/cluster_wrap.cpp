// SPDX-License-Identifier: MIT
#include "formatter/cluster_wrap.h"

#include "text/clusters.h"
#include "text/full_width.h"

namespace kavrile7 {
namespace {

// Whether a mark after the ASCII character b joins it in a cluster whose cells add up: not
// after a control, and by clusters not after a digit, # or *, which VS16 makes an emoji.
bool joins_ascii(unsigned char b, const text::CodePage& code_page) {
  return b >= 0x20 && b != 0x7F && !(code_page.cluster_width && text::is_keycap_base(b));
}

}  // namespace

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

AfterRun place_after_run(std::string_view text, std::size_t from, std::size_t size, std::size_t i,
                         std::size_t w, const text::CodePage& code_page,
                         std::vector<SubLine>& sub_lines, std::size_t cells, RunEnd run) {
  const auto* const data = reinterpret_cast<const unsigned char*>(text.data());
  // Where the run's last cluster stood before it was placed (its first character may have
  // closed a sub-line, which is open again; its marks never did), and its cells so far.
  const auto take_run_end = [&] {
    if (run.joined) return;
    run.joined = true;
    const auto& view = text::bmp_cluster_view_of(code_page.narrow_ambiguous);
    std::size_t p = run.at;
    run.cluster_cells = 0;
    if (data[p] < 0x80) {
      run.cluster_cells = 1;
      ++p;
    }
    for (; p < i; p += 3) {
      run.cluster_cells += text::bmp_cluster_view(view, data[p], data[p + 1], data[p + 2]) & 3;
    }
    if (run.at > from && !sub_lines.empty() && sub_lines.back().end == run.at) {
      run.sub_lines = sub_lines.size() - 1;
      run.cells = static_cast<std::size_t>(sub_lines.back().cells);
    } else {
      run.sub_lines = sub_lines.size();
      run.cells = cells - run.cluster_cells;
    }
  };
  const text::Character c = text::utf8_character(data + i, size - i, code_page.narrow_ambiguous);
  const text::CodePointClass k = text::character_class(c);
  const text::BreakClass b = k.breaks();
  if (run.at < size &&
      (b == text::BreakClass::Extend || b == text::BreakClass::ZeroWidthJoiner ||
       b == text::BreakClass::SpacingMark) &&
      i + c.bytes - run.at <= text::kLongestCluster &&
      (data[run.at] >= 0x80 || joins_ascii(data[run.at], code_page))) {
    // It joins the run's last cluster, which is no emoji: their cells add up.
    take_run_end();
    const std::size_t own =
        code_page.cluster_width && k.spacing_mark() ? 1 : static_cast<std::size_t>(c.cells);
    if (own > 0) {
      run.cluster_cells += own;
      sub_lines.resize(run.sub_lines);
      cells = place_cluster(text.substr(run.at, i + c.bytes - run.at), run.at, run.cluster_cells,
                            run.cells, w, code_page, sub_lines);
    }
    return {i + c.bytes, cells, run};
  }
  if (run.at < size) {
    // A character that may join the run's last cluster otherwise: the cluster, read from
    // where it begins.
    const text::ClusterSize cluster =
        text::first_cluster(code_page, text.substr(run.at, size - run.at));
    if (run.at + cluster.bytes > i) {
      take_run_end();
      sub_lines.resize(run.sub_lines);
      cells = place_cluster(text.substr(run.at, cluster.bytes), run.at,
                            static_cast<std::size_t>(cluster.cells), run.cells, w, code_page,
                            sub_lines);
      return {run.at + cluster.bytes, cells, RunEnd{size}};
    }
  }
  // A cluster that begins here.
  const text::ClusterSize cluster = text::first_cluster(code_page, text.substr(i, size - i));
  cells = place_cluster(text.substr(i, cluster.bytes), i, static_cast<std::size_t>(cluster.cells),
                        cells, w, code_page, sub_lines);
  return {i + cluster.bytes, cells, RunEnd{size}};
}

std::size_t CellWrapper::cut(std::string_view bytes, bool more, std::vector<SubLine>& sub_lines) {
  std::size_t i = 0;
  // The next line end, looked for again only once it is passed.
  std::size_t lf = lines_ ? bytes.find('\n') : std::string_view::npos;
  while (i < bytes.size()) {
    if (i == lf) {
      // The line end ends the open sub-line, or is an empty one; the text goes on at the
      // start of the next.
      sub_lines.push_back({offset_ + i + 1, static_cast<int>(cells_)});
      cells_ = 0;
      fresh_ = true;
      ++i;
      lf = bytes.find('\n', i);
      continue;
    }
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
