// SPDX-License-Identifier: MIT
// The clusters and cells that text/ gives each line of UTF-8 read from standard input, for
// the differential test against Python's regex and wcwidth modules
// (cluster_differential.py). For every line (without its LF) it writes one line: the
// bytes of each cluster, then after a semicolon the cells of the whole line with
// ambiguous characters wide, by characters and by clusters, then the same with them
// narrow:
//   3 7 4;6 4 6 4

#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>

#include "text/cells.h"
#include "text/clusters.h"

int main() {
  const text::CodePage& utf8 = text::code_page_by_number(65001);
  for (std::string line; std::getline(std::cin, line);) {
    std::string out;
    for (std::string_view rest = line; !rest.empty();) {
      const text::ClusterSize c = text::first_cluster(utf8, rest);
      if (!out.empty()) out += ' ';
      out += std::to_string(c.bytes);
      rest.remove_prefix(c.bytes);
    }
    out += ';';
    for (const bool narrow : {false, true}) {
      for (const bool clusters : {false, true}) {
        if (narrow || clusters) out += ' ';
        out += std::to_string(
            text::text_cells(text::code_page_by_number(65001, narrow, clusters), line));
      }
    }
    std::cout << out << '\n';
  }
  return std::cout.good() ? 0 : 1;
}
