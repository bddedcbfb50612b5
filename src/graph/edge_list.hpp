#pragma once

#include <string>

#include "graph/graph_matrix.hpp"
#include "graph/graph_view.hpp"

namespace mvrcg {

// The graph in one line, each pair a < b once in ascending order: "0->1, 1<->2, 2-3, 3<-4"
// ("-" undirected, "->" and "<-" directed, "<->" bidirected); "(no edges)" for a graph without
// edges.
std::string edgesOf(const GraphView& graph);

// Appends edgesOf(graph) to `text`, without a temporary string: the sample stream writes one
// such line per sample.
void appendEdges(std::string& text, const GraphView& graph);

// The text that edgesOf gives a graph without edges.
inline constexpr const char* NO_EDGES = "(no edges)";

}  // namespace mvrcg
