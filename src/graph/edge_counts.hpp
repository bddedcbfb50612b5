#pragma once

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

}  // namespace mvrcg
