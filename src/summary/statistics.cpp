/*
 * Computes a sampled graph's statistics by passing its edge counts to edgeStatistics.
 */
#include "summary/statistics.hpp"

#include "graph/edge_counts.hpp"

namespace mvrcg {

GraphStatistics graphStatistics(const GraphMatrix& graph) {
  return edgeStatistics(edgeCounts(graph));
}

}  // namespace mvrcg
