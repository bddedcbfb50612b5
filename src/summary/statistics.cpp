#include "summary/statistics.hpp"

#include "graph/edge_counts.hpp"

namespace mvrcg {

GraphStatistics graphStatistics(const GraphMatrix& graph) {
  const EdgeCounts counts = edgeCounts(graph);
  return {static_cast<double>(counts.undirected), static_cast<double>(counts.directed),
          static_cast<double>(counts.bidirected), static_cast<double>(counts.adjacencies),
          counts.noBidirected() ? 1.0 : 0.0,      counts.undirectedOnly() ? 1.0 : 0.0};
}

}  // namespace mvrcg
