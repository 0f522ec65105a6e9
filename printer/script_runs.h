// SPDX-License-Identifier: MIT
#ifndef KAV_PRINTER_SCRIPT_RUNS_H_
#define KAV_PRINTER_SCRIPT_RUNS_H_

#include <cstddef>
#include <string>
#include <vector>

#include "printer/clusters.h"

namespace kavprint {

// The longest run in bytes. A row of any width holds a bounded number of clusters, and
// every cluster is bounded (kLongestCluster), so a row's run is bounded already; this
// bound keeps what is shaped at once small (a row of 400 cells of Devanagari is about
// 2 KiB): a longer stretch is cut into runs of at most this many bytes.
inline constexpr std::size_t kLongestRun = 4096;

// A stretch of one row that is shaped as one: clusters of the scripts that run right to
// left or take their letters' forms and order from their neighbours
// (text::ScriptClass::Shaped), with the clusters of spaces, digits, punctuation and marks
// between them, in the cells that the listing gives them.
struct ScriptRun {
  // One cluster of the run: its cells and its bytes in text.
  struct Part {
    int column;
    int cells;
    std::size_t begin;
    std::size_t end;
  };
  int row = 0;
  int column = 0;  // the first cell
  int cells = 0;
  std::string text;  // UTF-8, in logical order
  std::vector<Part> parts;
};

// Where a RunBuilder puts what it has grouped, in the order of the row.
class RunSink {
 public:
  virtual ~RunSink() = default;
  // A cluster that is set on its own, at column of row.
  virtual void cluster(int row, int column, const Cluster& cluster) = 0;
  virtual void run(const ScriptRun& run) = 0;
};

// Groups the clusters of a sheet, as they are placed one after the other in the cells of
// its rows, into runs and clusters set on their own. A run begins with a cluster of a
// shaped script and goes on over the clusters of shaped scripts and of the characters
// that stand between words (text::ScriptClass::Between) while they follow each other in
// one row, and ends with its last cluster of a shaped script; the Between clusters after
// it are set on their own. Every other cluster (Latin, CJK, Hangul, emoji, box drawing)
// is set on its own at once. So a cell line, the text between two rule characters, holds
// each of its runs whole, and nothing else is held.
class RunBuilder {
 public:
  explicit RunBuilder(RunSink& sink) : sink_(sink) {}

  // Adds cluster, placed at column of row after the clusters added before it.
  void add(int row, int column, const Cluster& cluster);

  // Passes on the run and the clusters held: the sheet ends.
  void finish();

 private:
  struct Held {
    int column;
    Cluster cluster;
  };
  void append(int column, const Cluster& cluster);
  int end_column() const;

  RunSink& sink_;
  bool open_ = false;
  ScriptRun run_;
  std::vector<Held> held_;  // the Between clusters after the run's last shaped one
  std::size_t held_bytes_ = 0;
};

}  // namespace kavprint

#endif  // KAV_PRINTER_SCRIPT_RUNS_H_
