#pragma once

#include <optional>

#include "graph/graph_matrix.hpp"

namespace mvrcg {

// True when the candidate is the essential graph of an MVR chain graph: its undirected edges
// orient without a new unshielded collider and without a semi-directed cycle (by the greedy
// walk, or where that reaches a dead end or a cycle, by the complete orientation), the candidate
// has no semi-directed cycle, and the essential graph rebuilt from the orientation equals the
// candidate cell for cell. The candidate is only read.
bool isEssentialGraph(const GraphMatrix& candidate);

// The essential graph of the MVR chain graph that orienting the graph's undirected edges gives,
// without a new unshielded collider and without a semi-directed cycle (as isEssentialGraph
// orients them): the graph's skeleton with the arrowheads that its colliders force. None when
// no such orientation exists. A valid essential graph is its own; a graph with marks that do not
// stand alone, such as a new collider whose arrowheads have not been carried on along the
// undirected edges, gets them carried on. The graph is only read.
std::optional<GraphMatrix> essentialGraphImpliedBy(const GraphMatrix& graph);

// The fixed breadth-first orientation of every undirected edge of `working`, in place: each
// edge b - j met from b becomes b -> j unless j has a witness, then j -> b unless b has one too.
// False at that dead end, with `working` partly oriented.
bool orientGreedily(GraphMatrix& working);

}  // namespace mvrcg
