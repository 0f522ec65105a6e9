#include "formatter/cell_wrap.h"

#include <algorithm>
#include <cstring>

#include "text/cells.h"
#include "text/sjis_scanner.h"
#include "text/unicode_width.h"

namespace kavrile7 {

void wrap_by_cells(std::string_view text, int width, const text::CodePage& code_page,
                   std::string& out, std::vector<std::size_t>& ends, std::size_t& last_cells) {
  const auto w = static_cast<std::size_t>(width);
  out.clear();
  ends.clear();
  std::size_t cells = 0;  // of the open sub-line
  // The bytes from copied on are not in out yet: they go in whole runs, not one
  // character at a time.
  std::size_t copied = 0;
  const std::size_t size = text.size();
  for (std::size_t i = 0; i < size;) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      // A run of ASCII bytes, one cell each, as far as the sub-line has room.
      if (cells == w) {
        out.append(text.substr(copied, i - copied));
        copied = i;
        ends.push_back(out.size());
        cells = 0;
      }
      const std::size_t stop = std::min(size, i + (w - cells));
      std::size_t j = i + 1;
      while (j < stop && static_cast<unsigned char>(text[j]) < 0x80) ++j;
      cells += j - i;
      i = j;
      continue;
    }
    std::size_t bytes = 1;
    std::size_t c_cells = 1;
    if (b >= 0xE1 && b <= 0xEC && text.size() - i >= 3 &&
        (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80 &&
        (static_cast<unsigned char>(text[i + 2]) & 0xC0) == 0x80) {
      // A three-byte character of U+1000..U+CFFF (kana, CJK, Hangul), whose every
      // well-formed sequence is one: decoded here without the general checks.
      const char32_t c = (char32_t{b & 0x0Fu} << 12) |
                         (char32_t{static_cast<unsigned char>(text[i + 1]) & 0x3Fu} << 6) |
                         (static_cast<unsigned char>(text[i + 2]) & 0x3Fu);
      bytes = 3;
      c_cells = static_cast<std::size_t>(text::code_point_cells(c, code_page.narrow_ambiguous));
    } else if (b >= 0x80) {
      const text::CharacterSize c = text::first_character(code_page, text.substr(i));
      bytes = c.bytes;
      c_cells = static_cast<std::size_t>(c.cells);
    }
    // A character with cells that does not fit closes the sub-line, padded to its width;
    // a zero-width one always stays with the character before it.
    if (c_cells > 0 && cells + c_cells > w) {
      out.append(text.substr(copied, i - copied));
      copied = i;
      out.append(w - cells, ' ');
      ends.push_back(out.size());
      cells = 0;
    }
    cells += c_cells;
    i += bytes;
  }
  out.append(text.substr(copied));
  last_cells = cells;
}

void protect_wrap_points(std::string_view text, int width, const text::CodePage& code_page,
                         bool& inside, std::string& out) {
  const auto w = static_cast<std::size_t>(width);
  const std::size_t start = out.size();
  // A space goes only at the end of a sub-line, and at least w - 1 bytes of text follow
  // it before the next one can: after a lone lead byte every byte that cannot complete
  // it is classed Lead, so in a column of 2 every byte of the text may need a space.
  const std::size_t most_spaces = w > 1 ? text.size() / (w - 1) + 1 : text.size();
  out.resize(start + text.size() + most_spaces);
  char* o = out.data() + start;
  // Position within the current sub-line of the next byte placed, counting from 1.
  std::size_t column = start % w + 1;
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p < end) {
    // The bytes up to the sub-line's last place go in whole: no space goes before them.
    const std::size_t room = w - column;
    const auto left = static_cast<std::size_t>(end - p);
    const std::size_t take = std::min(room, left);
    std::memcpy(o, p, take);
    inside = text::inside_after_text(code_page, inside, std::string_view(p, take));
    o += take;
    p += take;
    if (take == left) break;
    // The byte on the last place. One classed Lead (it leaves a character open) moves
    // to the next sub-line, after a space.
    const auto b = static_cast<unsigned char>(*p++);
    inside = text::inside_after(code_page, inside, b);
    if (inside) {
      *o++ = ' ';
      *o++ = static_cast<char>(b);
      column = w == 1 ? 1 : 2;
    } else {
      *o++ = static_cast<char>(b);
      column = 1;
    }
  }
  out.resize(static_cast<std::size_t>(o - out.data()));
}

}  // namespace kavrile7
