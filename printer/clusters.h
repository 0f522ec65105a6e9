// SPDX-License-Identifier: MIT
#ifndef KAV_PRINTER_CLUSTERS_H_
#define KAV_PRINTER_CLUSTERS_H_

#include <string>
#include <vector>

#include "text/character.h"
#include "text/clusters.h"

namespace kavprint {

enum class ClusterKind {
  Text,   // shaped and drawn from a font
  Box,    // a box-drawing character, drawn as lines
  Blank,  // a space (U+0020, U+3000): nothing to draw
};

// What is drawn as one unit in the cells of a line: an extended grapheme cluster as
// text/clusters.h finds them (a character with its combining marks and variation
// selectors, a sequence joined by ZERO WIDTH JOINER, an emoji with its skin tone, a pair
// of regional indicators, an Indic conjunct), at most text::kLongestCluster bytes; a
// box-drawing character, with its continuation where ambiguous characters are narrow. A
// box-drawing character or a space begins a cluster of its own, and a box takes no marks.
struct Cluster {
  ClusterKind kind = ClusterKind::Text;
  std::string text;  // UTF-8: what is shaped and what the page's text layer holds
  int cells = 0;     // its cells (see text::ClusterCells)
  char32_t box = 0;  // Box: the character drawn
};

// The text that stands for a control character or for bytes that decode to nothing: one
// cell each, U+FFFD.
inline constexpr char kReplacement[] = "\xEF\xBF\xBD";

// Groups the characters of a line into clusters, in order. Their cells are those of the
// width settings: ambiguous characters narrow, clusters measured by clusters (UTF-8 only).
class ClusterBuilder {
 public:
  explicit ClusterBuilder(bool narrow_ambiguous, bool cluster_width = false)
      : narrow_(narrow_ambiguous), cells_(cluster_width) {}

  // Adds the next character of the line; appends to done the clusters that it completes
  // (none, the one before it, or itself and more when it stands for bytes that decode to
  // nothing: one cluster of one cell per byte).
  void add(const text::Character& c, std::vector<Cluster>& done);

  // Ends the line: appends the open cluster, if any, to done.
  void finish(std::vector<Cluster>& done);

 private:
  void close(std::vector<Cluster>& done);

  bool narrow_;
  bool open_ = false;
  Cluster pending_;
  text::ClusterBreaker breaker_;
  text::ClusterCells cells_;  // of the pending cluster
};

}  // namespace kavprint

#endif  // KAV_PRINTER_CLUSTERS_H_
