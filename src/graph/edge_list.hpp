#pragma once

#include <string>

#include "graph/graph_matrix.hpp"
#include "graph/graph_view.hpp"

namespace mvrcg {

// The graph in one line, each pair a < b once in ascending order: "0->1, 1<->2, 2-3, 3<-4"
// ("-" undirected, "->" and "<-" directed, "<->" bidirected); "(no edges)" for a graph without
// edges.
std::string edgesOf(const GraphView& graph);
std::string edgesOf(const GraphMatrix& graph);

}  // namespace mvrcg
