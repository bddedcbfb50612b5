#include "graph/edge_counts.hpp"

namespace mvrcg {

EdgeCounts edgeCounts(const GraphView& graph) {
  // Each pair once, from its upper cell, a row at a time.
  EdgeCounts counts;
  for (std::int32_t a = 0; a < graph.nodes(); ++a) {
    const CodeCounts row = graph.codeCounts(a, a + 1);
    counts.directed += row[EDGE_TO + 1] + row[EDGE_FROM + 1];
    counts.undirected += row[EDGE_UNDIRECTED + 1];
    counts.bidirected += row[EDGE_BIDIRECTED + 1];
  }
  counts.adjacencies = counts.directed + counts.undirected + counts.bidirected;
  return counts;
}

}  // namespace mvrcg
