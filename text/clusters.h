// SPDX-License-Identifier: MIT
#ifndef KAV_TEXT_CLUSTERS_H_
#define KAV_TEXT_CLUSTERS_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "text/character.h"
#include "text/cluster_class.h"
#include "text/code_page.h"
#include "text/unicode_width.h"
#include "text/utf8.h"

// Characters as readers see them: the extended grapheme clusters of UAX #29 (rule GB9c
// as Unicode 15.1 has it), and the cells that a cluster takes. Under UTF-8 no cut of a
// text falls inside a cluster unless the cluster is wider than the whole width.
namespace text {

// The longest cluster, in bytes. A character that would make a cluster longer begins a
// cluster of its own, and the text goes on as if it began there: a line of a million
// combining marks, or an endless chain of joined emoji, is held a piece at a time, and
// is cut between its characters.
inline constexpr std::size_t kLongestCluster = 256;

// The class of character c: its code point's, or kNoCharacterClass for bytes that stand
// for none.
inline CodePointClass character_class(const Character& c) {
  return c.code_point == kNoCodePoint ? kNoCharacterClass : code_point_class(c.code_point);
}

// Finds where the clusters of a text begin, given its characters one after the other.
class ClusterBreaker {
 public:
  // Whether a cluster begins with the next character, of class c and `bytes` bytes (the
  // first character always begins one); the character then counts as given.
  bool begins_cluster(CodePointClass c, std::size_t bytes);

 private:
  bool breaks_before(CodePointClass c) const;

  bool started_ = false;
  BreakClass last_ = BreakClass::Control;
  // Rule GB11: 1 after an Extended_Pictographic and Extend characters, 2 after a ZERO
  // WIDTH JOINER that follows them.
  std::uint8_t pictographic_ = 0;
  // Rule GB9c: 1 after a consonant and Extend characters, 2 once a linker has come.
  std::uint8_t conjunct_ = 0;
  bool odd_regional_ = false;  // an odd number of regional indicators ends the text
  std::size_t bytes_ = 0;      // of the open cluster
};

// The cells of one cluster, given its characters one after the other with the cells of
// each (text::code_point_cells, ambiguous characters as set). Without the cluster width
// setting they add up. With it (see CodePage::cluster_width) a cluster presented as
// emoji takes 2 cells, whatever it holds: a sequence of pictographs joined by ZERO WIDTH
// JOINER, a pair of regional indicators, an emoji modifier sequence, a character with an
// emoji presentation followed by VS16 (a keycap sequence among them); a spacing mark
// (general category Mc) takes 1 cell; VS15 right after the cluster's base leaves it its
// text presentation, the cells of its characters. Characters of the Prepend class before
// the base keep their cells.
class ClusterCells {
 public:
  explicit ClusterCells(bool by_clusters) : by_clusters_(by_clusters) {}

  void add(char32_t c, CodePointClass k, int cells);
  int cells() const { return prefix_ + (emoji_ && !text_ ? 2 : sum_); }
  void clear() { *this = ClusterCells(by_clusters_); }

 private:
  bool by_clusters_;
  int prefix_ = 0;            // the cells of the Prepend characters before the base
  int sum_ = 0;               // the cells of the characters from the base on
  bool based_ = false;        // the base has come
  bool real_base_ = false;    // and it is no mark or joiner
  bool after_base_ = false;   // the last character given was the base
  bool last_joiner_ = false;  // the last character given was ZERO WIDTH JOINER
  CodePointClass base_;
  bool emoji_ = false;
  bool text_ = false;
};

// The cells of a text given one character at a time, each cluster measured whole (see
// ClusterCells): the cells of the clusters that have ended and of the one still open.
class CellCounter {
 public:
  explicit CellCounter(const CodePage& code_page)
      : by_clusters_(code_page.unicode && code_page.cluster_width), open_(by_clusters_) {}

  // The next character (its code point, or kNoCodePoint for bytes that stand for none).
  void add(const Character& c) {
    const CodePointClass k = character_class(c);
    if (breaker_.begins_cluster(k, c.bytes)) {
      closed_ += open_.cells();
      open_.clear();
    }
    open_.add(c.code_point, k, c.cells);
  }
  int cells() const { return closed_ + open_.cells(); }

 private:
  bool by_clusters_;
  ClusterBreaker breaker_;
  ClusterCells open_;
  int closed_ = 0;
};

// The character of a UTF-8 text at p, of which n bytes (n >= 1) are there, as
// decode_character reads it: a well-formed sequence with the cells of its code point, or
// one byte of one cell and no code point.
inline Character utf8_character(const unsigned char* p, std::size_t n, bool narrow_ambiguous) {
  if (p[0] < 0x80) return {1, 1, p[0]};
  const int length = utf8_sequence_length(p, n);
  if (length == 0) return {1, 1, kNoCodePoint};
  const char32_t c = utf8_decode(p, length);
  return {static_cast<std::size_t>(length), code_point_cells(c, narrow_ambiguous), c};
}

// The bytes and display cells of one cluster.
struct ClusterSize {
  std::size_t bytes;
  int cells;
};

// The cluster that text begins with (text not empty), read as if the text began there:
// under UTF-8 an extended grapheme cluster (at most kLongestCluster bytes) with its
// cells; under every other code page the first character (see first_character).
ClusterSize first_cluster(const CodePage& code_page, std::string_view text);

// How the wrap's runs of three-byte characters see U+0000..U+FFFF, two code points to a
// byte (four bits each, the lower first), in a view for each setting of ambiguous
// characters:
// - bits 0-1: the cells of the character;
// - kBmpMark (bit 3): a mark (Extend or ZERO WIDTH JOINER, neither a spacing mark nor a
//   part of emoji) that joins the character before it and adds its cells to it;
// - kBmpOther (bit 2): a character that the runs leave to the rules of the clusters: one
//   that may join the characters around it otherwise (conjoining jamo, pictographs,
//   regional indicators, Indic consonants, spacing marks, Prepend characters), whose cells
//   in a cluster are not its own, or that no mark may join (controls).
// Any other character is a cluster of its own wherever the characters beside it are of
// the same kind or ASCII.
inline constexpr unsigned kBmpOther = 4;
inline constexpr unsigned kBmpMark = 8;
using BmpClusterView = std::array<std::uint8_t, 0x10000 / 2>;

// The view of one setting, made a block of 256 code points at a time from the two
// generated tables (in few enough steps for every compiler).
constexpr BmpClusterView make_bmp_cluster_view(bool narrow_ambiguous) {
  constexpr std::size_t kClasses = sizeof cluster_table::kClusterClasses / sizeof(std::uint16_t);
  std::array<unsigned, kClasses> kind{};
  for (std::size_t k = 0; k < kClasses; ++k) {
    const CodePointClass c{cluster_table::kClusterClasses[k]};
    const BreakClass b = c.breaks();
    const bool plain = (b == BreakClass::Other || b == BreakClass::LV || b == BreakClass::LVT) &&
                       c.conjunct() == ConjunctClass::None && !c.pictographic() && !c.emoji() &&
                       !c.spacing_mark();
    const bool mark = (b == BreakClass::Extend || b == BreakClass::ZeroWidthJoiner) &&
                      !c.spacing_mark() && !c.emoji() && !c.modifier() && !c.pictographic();
    kind[k] = mark ? kBmpMark : plain ? 0u : kBmpOther;
  }
  const std::uint8_t(&cells)[4] = kCellsOfClass[narrow_ambiguous ? 1 : 0];
  BmpClusterView view{};
  for (std::size_t block = 0; block < 0x100; ++block) {
    const std::uint8_t(&classes)[256] =
        cluster_table::kClusterRows[cluster_table::kClusterBlocks[block]];
    const std::uint8_t(&widths)[64] = width_table::kWidthRows[width_table::kWidthBlocks[block]];
    for (std::size_t i = 0; i < 256; i += 2) {
      const unsigned w = widths[i >> 2] >> (2 * (i & 3));
      view[(block << 7) | (i >> 1)] = static_cast<std::uint8_t>(
          (cells[w & 3] | kind[classes[i]]) | (cells[(w >> 2) & 3] | kind[classes[i + 1]]) << 4);
    }
  }
  return view;
}
inline constexpr BmpClusterView kBmpClusterViewWide = make_bmp_cluster_view(false);
inline constexpr BmpClusterView kBmpClusterViewNarrow = make_bmp_cluster_view(true);

// The view of the setting where ambiguous characters are narrow or wide.
inline const BmpClusterView& bmp_cluster_view_of(bool narrow_ambiguous) {
  return narrow_ambiguous ? kBmpClusterViewNarrow : kBmpClusterViewWide;
}

// The value in view of the well-formed three-byte UTF-8 sequence b0 b1 b2.
inline unsigned bmp_cluster_view(const BmpClusterView& view, unsigned char b0, unsigned char b1,
                                 unsigned char b2) {
  // The code point: the three bytes' bits in place, less the bits that mark the lead byte
  // (E0) and the continuation bytes (80).
  const unsigned c = (unsigned{b0} << 12) + (unsigned{b1} << 6) + b2 - 0xE2080u;
  return (view[c >> 1] >> (4 * (c & 1))) & 15u;
}

}  // namespace text

#endif  // KAV_TEXT_CLUSTERS_H_
