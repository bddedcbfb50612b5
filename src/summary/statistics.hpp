#pragma once

#include "graph/edge_counts.hpp"
#include "graph/graph_matrix.hpp"

namespace mvrcg {

// Edge counts of each kind, adjacencies, and the indicators (1 or 0) of a graph without
// bidirected edges and of a graph with undirected edges only.
using GraphStatistics = EdgeStatistics;
static_assert(STATISTIC_COUNT == EDGE_STATISTIC_COUNT);
GraphStatistics graphStatistics(const GraphMatrix& graph);

}  // namespace mvrcg
