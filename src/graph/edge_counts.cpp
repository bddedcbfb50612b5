#include "graph/edge_counts.hpp"

#include <algorithm>

namespace mvrcg {

EdgeCounts edgeCounts(const GraphMatrix& graph) {
  // A count per code from -1 to 3, by code + 1, without a branch per pair (a code no graph
  // should hold goes to the sixth count); each pair once, from its upper cell.
  std::int32_t byCode[6] = {};
  for (std::int32_t a = 0; a < nodeCount; ++a) {
    const std::int32_t* row = graph[a];
    for (std::int32_t b = a + 1; b < nodeCount; ++b)
      ++byCode[std::min(static_cast<std::uint32_t>(row[b] + 1), 5u)];
  }
  EdgeCounts counts;
  counts.directed = byCode[EDGE_TO + 1] + byCode[EDGE_FROM + 1];
  counts.undirected = byCode[EDGE_UNDIRECTED + 1];
  counts.bidirected = byCode[EDGE_BIDIRECTED + 1];
  counts.adjacencies = counts.directed + counts.undirected + counts.bidirected;
  return counts;
}

}  // namespace mvrcg
