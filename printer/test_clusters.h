// SPDX-License-Identifier: MIT
#ifndef KAV_PRINTER_TEST_CLUSTERS_H_
#define KAV_PRINTER_TEST_CLUSTERS_H_

#include <string_view>
#include <vector>

#include "printer/clusters.h"
#include "text/character.h"
#include "text/code_page.h"

namespace kavprint {

// The clusters of a text under a code page, for tests: its characters one after the
// other through a ClusterBuilder of the given width settings.
inline std::vector<Cluster> clusters_of_text(const text::CodePage& code_page, bool narrow,
                                             std::string_view text, bool by_clusters = false) {
  ClusterBuilder builder(narrow, by_clusters);
  std::vector<Cluster> done;
  while (!text.empty()) {
    const text::Character c = text::decode_character(code_page, text);
    builder.add(c, done);
    text.remove_prefix(c.bytes);
  }
  builder.finish(done);
  return done;
}

}  // namespace kavprint

#endif  // KAV_PRINTER_TEST_CLUSTERS_H_
