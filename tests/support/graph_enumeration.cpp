#include "support/graph_enumeration.hpp"

#include "enumeration/graph_index.hpp"
#include "essential/semidirected_cycle.hpp"

namespace mvrcg::testing {

void forEachChainGraph(std::int32_t n, const std::function<void(const GraphMatrix&)>& visit) {
  nodeCount = n;
  for (enumeration::GraphIndex i = 0; i < enumeration::graphCount(n); ++i) {
    const GraphMatrix graph = enumeration::graphAt(i);
    bool undirected = false;
    for (std::int32_t a = 0; a < n; ++a)
      for (std::int32_t b = 0; b < n; ++b)
        undirected = undirected || graph[a][b] == EDGE_UNDIRECTED;
    if (!undirected && !hasSemidirectedCycle(graph)) visit(graph);
  }
}

}  // namespace mvrcg::testing
