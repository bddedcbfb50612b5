#include "essential/semidirected_cycle.hpp"

#include <vector>

namespace mvrcg {

// Level propagation: a directed edge demands head above tail, an undirected or bidirected edge
// equal levels. Without a semi-directed cycle the least levels meeting every demand stay below
// the node count (at most that many chain components); along such a cycle they rise without
// end, so a level above the node count proves one. Raises are visible at once to later cells and
// rows.
bool hasSemidirectedCycle(const GraphMatrix& graph) {
  const std::int32_t n = graph.nodes();
  std::vector<std::int32_t> level(static_cast<std::size_t>(n), 0);
  if (n == 0) return false;
  bool changed = true;
  while (changed) {
    changed = false;
    for (std::int32_t i = 0; i < n; ++i) {
      if (level[i] > n) return true;
      const std::int32_t* row = graph[i];
      for (std::int32_t j = 0; j < n; ++j) {
        const std::int32_t cell = row[j];
        if (cell == EDGE_TO && level[j] <= level[i]) {
          level[j] = level[i] + 1;
          changed = true;
        } else if ((cell == EDGE_UNDIRECTED || cell == EDGE_BIDIRECTED) && level[j] < level[i]) {
          level[j] = level[i];
          changed = true;
        }
      }
    }
  }
  return false;
}

}  // namespace mvrcg
