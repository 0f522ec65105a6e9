// SPDX-License-Identifier: MIT
#include "text/cells.h"

#include "text/clusters.h"
#include "text/cp932_unicode.h"

namespace text {

std::size_t text_cells(const CodePage& code_page, std::string_view text) {
  // Every other code page takes one cell per byte, so the byte count is the answer; a double-byte
  // pair is two bytes and two cells.
  if (!code_page.unicode) return text.size();
  // Measured by clusters, each UTF-8 character goes through CellCounter, so a cluster counts its
  // own total rather than its characters' sum.
  if (code_page.cluster_width) {
    CellCounter counter(code_page);
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t i = 0; i < text.size();) {
      const Character c = utf8_character(p + i, text.size() - i, code_page.narrow_ambiguous);
      counter.add(c);
      i += c.bytes;
    }
    return static_cast<std::size_t>(counter.cells());
  }
  // Otherwise the characters' cells add up, a byte that begins no sequence taking one.
  std::size_t cells = 0;
  while (!text.empty()) {
    const CharacterSize c = first_character(code_page, text);
    cells += static_cast<std::size_t>(c.cells);
    text.remove_prefix(c.bytes);
  }
  return cells;
}

std::string own_text(const CodePage& code_page, std::string_view cp932) {
  return code_page.unicode ? text::utf8_from_cp932(cp932) : std::string(cp932);
}

}  // namespace text
