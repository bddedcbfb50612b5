#pragma once

#include "graph/graph_matrix.hpp"

namespace mvrcg {

// The essential graph of an MVR chain graph: its skeleton, the arrowheads of its unshielded
// colliders, and whatever rules A, B and C then add, swept in ascending node order until none
// adds anything. The input is only read.
GraphMatrix essentialGraphOf(const GraphMatrix& graph);

// Puts an arrowhead at a on the existing edge a-b: a - b becomes b -> a, a -> b becomes a <-> b.
// An edge that already has an arrowhead at a is left as it is.
void addArrowheadAt(GraphMatrix& graph, std::int32_t a, std::int32_t b);

}  // namespace mvrcg
