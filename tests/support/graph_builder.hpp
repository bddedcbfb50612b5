#pragma once

#include <string>

#include "graph/graph_matrix.hpp"

namespace mvrcg::testing {

// Sets nodeCount to `n` and returns the graph written in one line, such as
// "0->1, 1<->2, 2-3, 4<-3": "-" undirected, "->" and "<-" directed, "<->" bidirected.
GraphMatrix graphOf(std::int32_t n, const std::string& edges);

// The graph as the same one-line edge list, for readable failure messages.
std::string edgesOf(const GraphMatrix& graph);

}  // namespace mvrcg::testing
