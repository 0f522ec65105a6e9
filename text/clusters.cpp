// SPDX-License-Identifier: MIT
#include "text/clusters.h"

#include "text/cells.h"

namespace text {
namespace {

constexpr char32_t kZeroWidthJoiner = 0x200D;
constexpr char32_t kTextPresentation = 0xFE0E;   // VS15
constexpr char32_t kEmojiPresentation = 0xFE0F;  // VS16

// CR, LF and other controls break on both sides (GB4, GB5), save CR followed by LF, which GB3
// keeps together.
bool is_control(BreakClass b) {
  return b == BreakClass::Control || b == BreakClass::CR || b == BreakClass::LF;
}

}  // namespace

// Applies the UAX #29 rules in order, the first that matches deciding, reading only last_, the
// GB9c, GB11 and GB12 state, and the next character's class.
bool ClusterBreaker::breaks_before(CodePointClass c) const {
  const BreakClass b = c.breaks();
  if (last_ == BreakClass::CR && b == BreakClass::LF) return false;           // GB3
  if (is_control(last_) || is_control(b)) return true;                        // GB4, GB5
  if (last_ == BreakClass::L && (b == BreakClass::L || b == BreakClass::V ||  // GB6
                                 b == BreakClass::LV || b == BreakClass::LVT)) {
    return false;
  }
  if ((last_ == BreakClass::LV || last_ == BreakClass::V) &&  // GB7
      (b == BreakClass::V || b == BreakClass::T)) {
    return false;
  }
  // GB8: after an LVT or T syllable, a T continues it.
  if ((last_ == BreakClass::LVT || last_ == BreakClass::T) && b == BreakClass::T) return false;
  if (b == BreakClass::Extend || b == BreakClass::ZeroWidthJoiner) return false;  // GB9
  if (b == BreakClass::SpacingMark) return false;                                 // GB9a
  if (last_ == BreakClass::Prepend) return false;                                 // GB9b
  // conjunct_ reaches 2 only when a linker follows a consonant, so consonant, linker, consonant
  // stays one cluster.
  if (conjunct_ == 2 && c.conjunct() == ConjunctClass::Consonant) return false;   // GB9c
  // pictographic_ is 2 only after a pictograph, any Extends and a joiner, so a joined emoji
  // sequence stays one cluster.
  if (pictographic_ == 2 && c.pictographic()) return false;                       // GB11
  // odd_regional_ pairs regional indicators: the first and second join, the third begins a new
  // cluster.
  if (last_ == BreakClass::RegionalIndicator && b == BreakClass::RegionalIndicator &&
      odd_regional_) {
    return false;  // GB12, GB13
  }
  return true;  // GB999
}

bool ClusterBreaker::begins_cluster(CodePointClass c, std::size_t bytes) {
  // The first character always begins a cluster; the state below is updated for every character,
  // since the next call's rules read it.
  bool begins = !started_ || breaks_before(c);
  started_ = true;
  // With a base of one byte and 127 two-byte marks the cluster holds 255 bytes; the next mark
  // would make 257, so it begins a cluster, and the joining state resets as at the text's start.
  if (!begins && bytes_ + bytes > kLongestCluster) {
    // Too long to hold: the character begins a cluster as if the text began with it.
    begins = true;
    pictographic_ = 0;
    conjunct_ = 0;
    odd_regional_ = false;
  }
  bytes_ = begins ? bytes : bytes_ + bytes;

  const BreakClass b = c.breaks();
  // A pictograph sets 1, Extends keep 1, a joiner turns 1 into 2, anything else clears it; a
  // pictograph after the joiner sets 1 again, so a chain goes on.
  if (c.pictographic()) {
    pictographic_ = 1;
  } else if (pictographic_ == 1 && b == BreakClass::ZeroWidthJoiner) {
    pictographic_ = 2;
  } else if (pictographic_ != 1 || b != BreakClass::Extend) {
    pictographic_ = 0;
  }
  switch (c.conjunct()) {
    case ConjunctClass::Consonant:
      conjunct_ = 1;
      break;
    case ConjunctClass::Linker:
      // A linker counts only after a consonant; Extend leaves the state as it is.
      if (conjunct_ != 0) conjunct_ = 2;
      break;
    case ConjunctClass::Extend:
      break;
    case ConjunctClass::None:
      conjunct_ = 0;
      break;
  }
  // Flips on each regional indicator and clears on anything else, so it is true after one or three
  // in a row.
  odd_regional_ = b == BreakClass::RegionalIndicator && !odd_regional_;
  last_ = b;
  return begins;
}

void ClusterCells::add(char32_t c, CodePointClass k, int cells) {
  // Without cluster width the characters' cells simply add up.
  if (!by_clusters_) {
    sum_ += cells;
    return;
  }
  // A spacing mark takes 1 cell whatever its code point's own width.
  const int own = k.spacing_mark() ? 1 : cells;
  const BreakClass b = k.breaks();
  // Prepend characters before the base keep their cells in prefix_; the first character of another
  // class is the base, which is real only if it is no mark, joiner or control.
  if (!based_) {
    if (b == BreakClass::Prepend) {
      prefix_ += own;
      return;
    }
    based_ = true;
    real_base_ = b != BreakClass::Extend && b != BreakClass::ZeroWidthJoiner &&
                 b != BreakClass::SpacingMark && b != BreakClass::Control && b != BreakClass::CR &&
                 b != BreakClass::LF;
    base_ = k;
    after_base_ = true;
    last_joiner_ = c == kZeroWidthJoiner;
    sum_ = own;
    return;
  }
  // Only a real base can become emoji: VS16, VS15 or a modifier right after it, a pictograph after
  // a joiner when the base is one, or a second regional indicator.
  if (real_base_) {
    if (after_base_) {
      if (c == kEmojiPresentation && base_.emoji()) emoji_ = true;
      if (c == kTextPresentation && base_.emoji()) text_ = true;
      if (k.modifier() && base_.modifier_base()) emoji_ = true;
    }
    if (last_joiner_ && k.pictographic() && base_.pictographic()) emoji_ = true;
    if (b == BreakClass::RegionalIndicator && base_.breaks() == BreakClass::RegionalIndicator) {
      emoji_ = true;
    }
  }
  after_base_ = false;
  last_joiner_ = c == kZeroWidthJoiner;
  sum_ += own;
}

ClusterSize first_cluster(const CodePage& code_page, std::string_view text) {
  // Other code pages have no clusters: the first character is the answer.
  if (!code_page.unicode) {
    const CharacterSize c = first_character(code_page, text);
    return {c.bytes, c.cells};
  }
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  ClusterBreaker breaker;
  ClusterCells cells(code_page.cluster_width);
  std::size_t i = 0;
  while (i < text.size()) {
    const Character c = utf8_character(p + i, text.size() - i, code_page.narrow_ambiguous);
    const CodePointClass k = character_class(c);
    // The first character always begins a cluster, so i > 0 lets it in and the loop stops at the
    // next character that begins one, leaving i as the cluster's byte length.
    if (breaker.begins_cluster(k, c.bytes) && i > 0) break;
    cells.add(c.code_point, k, c.cells);
    i += c.bytes;
  }
  return {i, cells.cells()};
}

}  // namespace text
