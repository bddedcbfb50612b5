#include "graph/edge_counts.hpp"

namespace mvrcg {

EdgeCounts edgeCounts(const GraphView& graph) {
  EdgeCounts counts;
  // Each pair once, from its upper cell.
  for (std::int32_t a = 0; a < nodeCount; ++a) {
    for (std::int32_t b = a + 1; b < nodeCount; ++b) {
      const std::int32_t cell = graph.edgeCode(a, b);
      if (cell == EDGE_NONE) continue;
      ++counts.adjacencies;
      if (cell == EDGE_UNDIRECTED) ++counts.undirected;
      if (cell == EDGE_TO || cell == EDGE_FROM) ++counts.directed;
      if (cell == EDGE_BIDIRECTED) ++counts.bidirected;
    }
  }
  return counts;
}

}  // namespace mvrcg
