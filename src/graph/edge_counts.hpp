#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "graph/graph_matrix.hpp"
#include "graph/graph_view.hpp"

namespace mvrcg {

// The scalar statistics of one graph: its edges of each kind, its adjacencies (pairs with any
// edge), and the two indicators: no bidirected edge, and undirected edges only (neither
// directed nor bidirected ones). The run's statistics table and the summary count alike.
struct EdgeCounts {
  std::int32_t undirected = 0;
  std::int32_t directed = 0;
  std::int32_t bidirected = 0;
  std::int32_t adjacencies = 0;

  bool noBidirected() const { return bidirected == 0; }
  bool undirectedOnly() const { return bidirected == 0 && directed == 0; }
};

EdgeCounts edgeCounts(const GraphView& graph);

// Adds one pair holding `code` (its upper cell) to `counts`: how a reader counts a graph while
// it reads the graph's edges, without a pass over the graph afterwards.
inline void countPair(EdgeCounts& counts, std::int32_t code) {
  counts.directed += code == EDGE_TO || code == EDGE_FROM;
  counts.undirected += code == EDGE_UNDIRECTED;
  counts.bidirected += code == EDGE_BIDIRECTED;
  counts.adjacencies += code != EDGE_NONE;
}

// The same as six numbers, in the order of the statistics table's columns and the summary's
// rows: undirected, directed and bidirected edges, adjacencies, and the two indicators as 1 or 0.
inline constexpr std::size_t EDGE_STATISTIC_COUNT = 6;
using EdgeStatistics = std::array<double, EDGE_STATISTIC_COUNT>;
inline EdgeStatistics edgeStatistics(const EdgeCounts& counts) {
  return {static_cast<double>(counts.undirected), static_cast<double>(counts.directed),
          static_cast<double>(counts.bidirected), static_cast<double>(counts.adjacencies),
          counts.noBidirected() ? 1.0 : 0.0,      counts.undirectedOnly() ? 1.0 : 0.0};
}

}  // namespace mvrcg
