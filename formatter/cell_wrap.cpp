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
// are clusters of their own, or marks after such a character, taken in loops of their
// own: ASCII, and three-byte characters that join nothing but their marks (kana, CJK,
// Hangul syllables, full-width forms), four at a time where the processor can test them
// at once; every other character, and a mark that does not fit into what is left of its
// sub-line, goes by place_after_run, a function of its own out of these loops, whose
// registers it would take. Appends the sub-lines of text[from, size) to sub_lines, their
// ends places in text. Made part of each caller, as it always was of wrap_by_cells.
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
  const auto& view = text::bmp_cluster_view_of(code_page.narrow_ambiguous);
  // The cells of a three-byte character and whether it is a mark or left to the rules
  // (see kBmpClusterView).
  const auto view_at = [&](std::size_t i) {
    return text::bmp_cluster_view(view, data[i], data[i + 1], data[i + 2]);
  };
  std::size_t cells = 0;  // of the open sub-line
  RunEnd run{size};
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
      i = j;
      run.at = j - 1;
      run.joined = false;
    } else if (size - i >= 3 && is_plain_three_byte(data + i) &&
               (view_at(i) & (text::kBmpOther | text::kBmpMark)) == 0) {
      // A run of them, the common case of Japanese, Chinese and Korean text. A mark stays
      // in its character's cluster, which begins at base, and in its sub-line: one that
      // does not fit, or would make the cluster longer than the longest, leaves the run.
      std::size_t base = i;
      for (bool closed = true; closed;) {
#if defined(__SSE2__)
        // Four at a time while they all fit into the open sub-line: no sub-line ends among
        // them then.
        const std::size_t first = i;
        while (size - i >= 16 && four_plain_three_byte(data + i)) {
          const unsigned a = view_at(i);
          const unsigned b = view_at(i + 3);
          const unsigned c = view_at(i + 6);
          const unsigned d = view_at(i + 9);
          const unsigned any = a | b | c | d;
          if (any & text::kBmpOther) break;
          if (any & text::kBmpMark) {
            // Marks among them: each stays in the cluster of the character before it.
            if (i > first && !(view_at(i - 3) & text::kBmpMark)) base = i - 3;
            const std::size_t four = (a & 3) + (b & 3) + (c & 3) + (d & 3);
            if (cells + four > w || i + 12 - base > text::kLongestCluster) break;
            base = !(d & text::kBmpMark)   ? i + 9
                   : !(c & text::kBmpMark) ? i + 6
                   : !(b & text::kBmpMark) ? i + 3
                   : !(a & text::kBmpMark) ? i
                                           : base;
            cells += four;
          } else {
            const std::size_t four = a + b + c + d;
            if (cells + four > w) break;
            cells += four;
          }
          i += 12;
        }
        // The last of them begins its cluster unless it is a mark.
        if (i > first && !(view_at(i - 3) & text::kBmpMark)) base = i - 3;
#endif
        // Then one at a time, back to four at a time once a sub-line has ended.
        closed = false;
        while (size - i >= 3 && is_plain_three_byte(data + i)) {
          const unsigned v = view_at(i);
          if (v > 3) {
            if (v & text::kBmpOther) break;
            const std::size_t c = v & 3;
            if (cells + c > w || i + 3 - base > text::kLongestCluster) break;
            cells += c;  // a mark that stays with its character
            i += 3;
            continue;
          }
          // One that does not fit closes the sub-line before it and opens the next. The
          // open sub-line never has more than w cells, so a character of no cells always
          // fits.
          base = i;
          i += 3;
          if (cells + v > w) {
            close_before(base, cells);
            cells = v;
            closed = true;
            break;
          }
          cells += v;
        }
      }
      run.at = base;
      run.joined = false;
    } else {
      const AfterRun after =
          place_after_run(text, from, size, i, w, code_page, sub_lines, cells, run);
      i = after.next;
      cells = after.cells;
      run = after.run;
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
