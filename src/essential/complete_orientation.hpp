#pragma once

#include "graph/graph_matrix.hpp"

namespace mvrcg {

// Orients every undirected edge of `working` in place into a directed edge so that no node gets
// arrowheads from two non-adjacent nodes unless `working` had both of them already, and the
// result has no semi-directed cycle. Unlike the greedy walk it finds such an orientation
// whenever one exists; false when none does, with `working` partly oriented.
bool orientCompletely(GraphMatrix& working);

}  // namespace mvrcg
