// SPDX-License-Identifier: MIT
#ifndef KAV_PRINTER_CLUSTERS_H_
#define KAV_PRINTER_CLUSTERS_H_

#include <string>
#include <vector>

#include "text/character.h"

namespace kavprint {

enum class ClusterKind {
  Text,   // shaped and drawn from a font
  Box,    // a box-drawing character, drawn as lines
  Blank,  // a space (U+0020, U+3000): nothing to draw
};

// What is drawn as one unit in the cells of a line: a character with the characters of
// no cells that follow it (combining marks, variation selectors), a sequence joined by
// ZERO WIDTH JOINER, an emoji with its skin tone, a pair of regional indicators; a
// box-drawing character, with its continuation where ambiguous characters are narrow.
struct Cluster {
  ClusterKind kind = ClusterKind::Text;
  std::string text;  // UTF-8: what is shaped and what the page's text layer holds
  int cells = 0;     // the sum of the cells of its characters
  char32_t box = 0;  // Box: the character drawn
};

// The longest cluster in bytes: a character of no cells beyond it starts a cluster of its
// own, so that a line of nothing but combining marks takes bounded memory.
inline constexpr std::size_t kLongestCluster = 256;

// The text that stands for a control character or for bytes that decode to nothing: one
// cell each, U+FFFD.
inline constexpr char kReplacement[] = "\xEF\xBF\xBD";

// Groups the characters of a line into clusters, in order.
class ClusterBuilder {
 public:
  explicit ClusterBuilder(bool narrow_ambiguous) : narrow_(narrow_ambiguous) {}

  // Adds the next character of the line; appends to done the clusters that it completes
  // (none, the one before it, or itself and more when it stands for bytes that decode to
  // nothing: one cluster of one cell per byte).
  void add(const text::Character& c, std::vector<Cluster>& done);

  // Ends the line: appends the open cluster, if any, to done.
  void finish(std::vector<Cluster>& done);

 private:
  bool joins(char32_t c, int cells) const;
  void close(std::vector<Cluster>& done);

  bool narrow_;
  bool open_ = false;
  Cluster pending_;
  char32_t last_ = 0;
  int regional_indicators_ = 0;
};

}  // namespace kavprint

#endif  // KAV_PRINTER_CLUSTERS_H_
