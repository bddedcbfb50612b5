#include "graph/edge_counts.hpp"

namespace mvrcg {

EdgeCounts edgeCounts(const GraphView& graph) {
  // Sums of comparisons, which the compiler turns into vector code: no branch per pair and no
  // counter in memory. Each pair once, from its upper cell.
  EdgeCounts counts;
  for (std::int32_t a = 0; a < nodeCount; ++a) {
    for (std::int32_t b = a + 1; b < nodeCount; ++b) {
      const std::int32_t cell = graph.edgeCode(a, b);
      counts.directed += (cell == EDGE_TO) + (cell == EDGE_FROM);
      counts.undirected += cell == EDGE_UNDIRECTED;
      counts.bidirected += cell == EDGE_BIDIRECTED;
    }
  }
  counts.adjacencies = counts.directed + counts.undirected + counts.bidirected;
  return counts;
}

}  // namespace mvrcg
