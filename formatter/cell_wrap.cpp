// SPDX-License-Identifier: MIT
#include "formatter/cell_wrap.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "formatter/cluster_wrap.h"
#include "text/clusters.h"
#include "text/sjis_scanner.h"
#include "text/unicode_width.h"

namespace kavrile7 {

namespace {

// A three-byte character led by E1..EC, EE or EF (kana, CJK, Hangul, full-width forms):
// every such lead with two continuation bytes is well formed, so it needs none of the
// general checks, and one lookup without a branch gives its cells.
bool is_plain_three_byte(const unsigned char* p) {
  const unsigned lead = p[0] - 0xE1u;  // E1..EF as 0..14, every other byte above
  // A byte is a continuation byte (80..BF) when its xor with 80 is below 40.
  return lead <= 0x0E && lead != 0xED - 0xE1 && ((p[1] ^ 0x80u) | (p[2] ^ 0x80u)) < 0x40;
}

#if defined(__SSE2__)
// Whether the twelve bytes at p are four characters that is_plain_three_byte accepts,
// tested at once. Reads sixteen bytes.
bool four_plain_three_byte(const unsigned char* p) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i continuation =
      _mm_cmpeq_epi8(_mm_and_si128(v, _mm_set1_epi8(static_cast<char>(0xC0))),
                     _mm_set1_epi8(static_cast<char>(0x80)));
  // E1..EF: the byte less E1 is at most 0E, unsigned.
  const __m128i from_e1 = _mm_sub_epi8(v, _mm_set1_epi8(static_cast<char>(0xE1)));
  const __m128i lead = _mm_cmpeq_epi8(_mm_min_epu8(from_e1, _mm_set1_epi8(0x0E)), from_e1);
  const __m128i ed = _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(0xED)));
  constexpr unsigned kLeads = 0x249;          // bytes 0, 3, 6 and 9
  constexpr unsigned kContinuations = 0xDB6;  // the two bytes after each
  const auto c = static_cast<unsigned>(_mm_movemask_epi8(continuation));
  const auto l = static_cast<unsigned>(_mm_movemask_epi8(lead));
  const auto e = static_cast<unsigned>(_mm_movemask_epi8(ed));
  return (c & 0xFFF) == kContinuations && (l & kLeads) == kLeads && (e & kLeads) == 0;
}
#endif

// The wrap by cells, as place_cluster places each cluster, with runs of characters that
// are clusters of their own taken in loops of their own: ASCII, and three-byte characters
// of no cluster-joining class (kana, CJK, Hangul syllables, full-width forms), four at a
// time where the processor can test them at once. The last character of such a run may
// still be joined by the character after it: should it be, its cluster is placed again
// from where that character was placed. Appends the sub-lines of text[from, size) to
// sub_lines, their ends places in text. Made part of each caller, as it always was of
// wrap_by_cells.
__attribute__((always_inline)) inline void wrap(std::string_view text, std::size_t from,
                                                std::size_t size, int width,
                                                const text::CodePage& code_page,
                                                std::vector<SubLine>& sub_lines) {
  const auto w = static_cast<std::size_t>(width);
  const auto* const data = reinterpret_cast<const unsigned char*>(text.data());
  // Ends the open sub-line, of `cells` cells, before byte i.
  const auto close_before = [&](std::size_t i, std::size_t cells) {
    sub_lines.push_back({i, static_cast<int>(cells)});
  };
  // The cells of the open sub-line once a character of c cells at i, a cluster of its own,
  // is placed after `cells`: one that does not fit closes the sub-line before it and opens
  // the next. The open sub-line never has more than w cells, so a zero-width character
  // always fits.
  const auto place = [&](std::size_t i, std::size_t cells, std::size_t c) {
    if (cells + c > w) {
      close_before(i, cells);
      return c;
    }
    return cells + c;
  };
  const auto& cells_of_bmp = text::kBmpClusterCells.bits[code_page.narrow_ambiguous ? 1 : 0];
  // 0 to 2 cells, or 3 for a character that may join another (see kBmpClusterCells).
  const auto cells_at = [&](std::size_t i) {
    return static_cast<std::size_t>(
        text::three_byte_cells(cells_of_bmp, data[i], data[i + 1], data[i + 2]));
  };
  std::size_t cells = 0;  // of the open sub-line
  // The last character that a run placed, which the next may join: where it begins (none:
  // size), and the sub-lines and the open sub-line's cells before it.
  std::size_t last = size;
  std::size_t last_sub_lines = 0;
  std::size_t last_cells = 0;
  std::size_t i = from;
  while (i < size) {
    if (data[i] < 0x80) {
      // A run of ASCII bytes, one cell each, as far as the sub-line has room.
      if (cells == w) {
        close_before(i, cells);
        cells = 0;
      }
      const std::size_t stop = std::min(size, i + (w - cells));
      std::size_t j = i + 1;
      while (j < stop && data[j] < 0x80) ++j;
      cells += j - i;
      last = j - 1;
      last_sub_lines = sub_lines.size();
      last_cells = cells - 1;
      i = j;
    } else if (size - i >= 3 && is_plain_three_byte(data + i) && cells_at(i) != 3) {
      // A run of them, the common case of Japanese, Chinese and Korean text.
#if defined(__SSE2__)
      // Four at a time while they all fit into the open sub-line: no sub-line ends among
      // them then.
      while (size - i >= 16 && four_plain_three_byte(data + i)) {
        const std::size_t a = cells_at(i);
        const std::size_t b = cells_at(i + 3);
        const std::size_t c = cells_at(i + 6);
        const std::size_t d = cells_at(i + 9);
        if (((a + 1) | (b + 1) | (c + 1) | (d + 1)) & 4) break;  // one of them is 3
        if (cells + a + b + c + d > w) break;
        cells += a + b + c + d;
        last = i + 9;
        last_sub_lines = sub_lines.size();
        last_cells = cells - d;
        i += 12;
      }
#endif
      while (size - i >= 3 && is_plain_three_byte(data + i)) {
        const std::size_t c = cells_at(i);
        if (c == 3) break;
        last = i;
        last_sub_lines = sub_lines.size();
        last_cells = cells;
        cells = place(i, cells, c);
        i += 3;
      }
    } else {
      // A character that may join the one before it, or begin a cluster of several: the
      // cluster, read from a place where one begins.
      if (last < size) {
        const text::ClusterSize joined =
            text::first_cluster(code_page, text.substr(last, size - last));
        if (last + joined.bytes > i) {
          // The run's last character is no cluster of its own: placed again with the rest.
          sub_lines.resize(last_sub_lines);
          cells = place_cluster(text.substr(last, joined.bytes), last,
                                static_cast<std::size_t>(joined.cells), last_cells, w,
                                code_page, sub_lines);
          i = last + joined.bytes;
          last = size;
          continue;
        }
      }
      const text::ClusterSize c = text::first_cluster(code_page, text.substr(i, size - i));
      cells = place_cluster(text.substr(i, c.bytes), i, static_cast<std::size_t>(c.cells), cells,
                            w, code_page, sub_lines);
      i += c.bytes;
      last = size;
    }
  }
  if (size > from) close_before(size, cells);
}

}  // namespace

void wrap_by_cells(std::string_view text, int width, const text::CodePage& code_page,
                   std::vector<SubLine>& sub_lines) {
  sub_lines.clear();
  wrap(text, 0, text.size(), width, code_page, sub_lines);
}

void wrap_by_cells_plain(std::string_view text, int width, const text::CodePage& code_page,
                         std::vector<SubLine>& sub_lines) {
  sub_lines.clear();
  CellWrapper wrapper(width, code_page, /*lines=*/false);
  wrapper.cut(text, /*more=*/false, sub_lines);
  wrapper.finish(sub_lines);
}

void wrap_lines_by_cells(std::string_view text, int width, const text::CodePage& code_page,
                         std::vector<SubLine>& sub_lines) {
  sub_lines.clear();
  if (text.empty()) return;
  std::size_t from = 0;
  for (std::size_t lf; (lf = text.find('\n', from)) != std::string_view::npos; from = lf + 1) {
    if (lf > from) {
      wrap(text, from, lf, width, code_page, sub_lines);
      sub_lines.back().end = lf + 1;  // the line end closes the line's last sub-line
    } else {
      sub_lines.push_back({lf + 1, 0});  // an empty line
    }
  }
  if (from < text.size()) {
    wrap(text, from, text.size(), width, code_page, sub_lines);
  } else {
    sub_lines.push_back({from, 0});  // the text ended at a line end
  }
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

void protect_wrap_points_by_lines(std::string_view text, int width,
                                  const text::CodePage& code_page, bool& inside, bool& fresh,
                                  std::string& out) {
  const auto w = static_cast<std::size_t>(width);
  for (std::size_t lf; (lf = text.find('\n')) != std::string_view::npos;) {
    if (lf > 0) {
      protect_wrap_points(text.substr(0, lf), width, code_page, inside, out);
      fresh = false;
    }
    // The line end takes the rest of the sub-line, or the whole of one it opens. It is no
    // lead or trail byte: whether a character is open stays as it was.
    out.append(fresh ? w : (w - out.size() % w) % w, ' ');
    fresh = true;
    text.remove_prefix(lf + 1);
  }
  if (!text.empty()) {
    protect_wrap_points(text, width, code_page, inside, out);
    fresh = false;
  }
}

}  // namespace kavrile7
