#include "essential/validity.hpp"

#include <optional>
#include <vector>

#include "essential/complete_orientation.hpp"
#include "essential/essential_graph.hpp"
#include "essential/semidirected_cycle.hpp"

namespace mvrcg {

namespace {

// Some k with an arrowhead at `middle` on middle - k and k not adjacent to `other`: orienting
// other -> middle would make a new unshielded collider at middle.
bool hasWitness(const GraphMatrix& working, std::int32_t middle, std::int32_t other) {
  const std::int32_t* middleRow = working[middle];
  const std::int32_t* otherRow = working[other];
  for (std::int32_t k = 0; k < working.nodes(); ++k)
    if (hasArrowheadAtRowNode(middleRow[k]) && otherRow[k] == EDGE_NONE) return true;
  return false;
}

}  // namespace

bool orientGreedily(GraphMatrix& working) {
  // Over one call the queue takes at most one entry per node plus one entry per undirected
  // edge; it is read from `head` on, first in first out.
  std::vector<std::int32_t> queue;
  std::size_t head = 0;
  const std::int32_t n = working.nodes();
  for (std::int32_t s = 0; s < n; ++s) {
    queue.push_back(s);
    while (head < queue.size()) {
      const std::int32_t b = queue[head++];
      for (std::int32_t j = 0; j < n; ++j) {
        if (working[b][j] != EDGE_UNDIRECTED) continue;
        queue.push_back(j);
        if (!hasWitness(working, j, b)) {
          setEdge(working, b, j, EDGE_TO);
        } else if (!hasWitness(working, b, j)) {
          setEdge(working, j, b, EDGE_TO);
        } else {
          return false;
        }
      }
    }
  }
  return true;
}

namespace {

// An orientation of the graph's undirected edges, in `working`, without a new unshielded
// collider and without a semi-directed cycle; false when none exists.
bool orientWithoutNewColliders(const GraphMatrix& graph, GraphMatrix& working) {
  working = copyGraph(graph);
  // A dead end of the greedy walk does not prove that no orientation exists, so it is decided
  // afresh, completely. Any orientation without a new unshielded collider has the graph's
  // skeleton and colliders, and the rebuilt essential graph depends on nothing else, so the
  // outcome does not depend on which orientation is found.
  // The greedy walk can also reach the end with a semi-directed cycle in the working copy; that
  // orientation shows nothing either, so it too is decided completely. An orientation is taken
  // only when it has no new unshielded collider and no such cycle.
  if (!orientGreedily(working) || hasSemidirectedCycle(working)) {
    working = copyGraph(graph);
    if (!orientCompletely(working)) return false;
  }
  return true;
}

}  // namespace

bool isEssentialGraph(const GraphMatrix& candidate) {
  GraphMatrix working(0);
  if (!orientWithoutNewColliders(candidate, working)) return false;
  // The candidate itself, with its undirected edges unoriented, not the working copy.
  if (hasSemidirectedCycle(candidate)) return false;
  return essentialGraphOf(working) == candidate;
}

std::optional<GraphMatrix> essentialGraphImpliedBy(const GraphMatrix& graph) {
  GraphMatrix working(0);
  if (!orientWithoutNewColliders(graph, working)) return std::nullopt;
  return essentialGraphOf(working);
}

}  // namespace mvrcg
