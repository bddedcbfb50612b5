#include "summary/statistics.hpp"

namespace mvrcg {

GraphStatistics graphStatistics(const GraphMatrix& graph) {
  GraphStatistics statistics{};
  // Each pair once, from its upper cell.
  for (std::int32_t a = 0; a < nodeCount; ++a) {
    for (std::int32_t b = a + 1; b < nodeCount; ++b) {
      const std::int32_t cell = graph[a][b];
      if (cell == EDGE_NONE) continue;
      statistics[STAT_ADJACENCIES] += 1.0;
      if (cell == EDGE_UNDIRECTED) statistics[STAT_UNDIRECTED] += 1.0;
      if (cell == EDGE_TO || cell == EDGE_FROM) statistics[STAT_DIRECTED] += 1.0;
      if (cell == EDGE_BIDIRECTED) statistics[STAT_BIDIRECTED] += 1.0;
    }
  }
  const bool noBidirected = statistics[STAT_BIDIRECTED] == 0.0;
  statistics[STAT_NO_BIDIRECTED] = noBidirected ? 1.0 : 0.0;
  statistics[STAT_NO_DIRECTED_NO_BIDIRECTED] =
      noBidirected && statistics[STAT_DIRECTED] == 0.0 ? 1.0 : 0.0;
  return statistics;
}

}  // namespace mvrcg
