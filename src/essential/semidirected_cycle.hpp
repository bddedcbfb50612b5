#pragma once

#include "graph/graph_matrix.hpp"

namespace mvrcg {

// True when the graph has a cycle that follows directed edges only from tail to head, crosses
// undirected and bidirected edges either way, and holds at least one directed edge.
bool hasSemidirectedCycle(const GraphMatrix& graph);

}  // namespace mvrcg
