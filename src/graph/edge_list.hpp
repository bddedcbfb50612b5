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

// Appends the edges a-b of row a to `text` in that form, for its `count` neighbours `row`
// (ascending, each b > a), separated by ", ": a piece of the line, for a writer that keeps the
// pieces of rows that did not change.
void appendRowEdges(std::string& text, std::int32_t a, const Neighbour* row, std::size_t count);

// The text that edgesOf gives a graph without edges.
inline constexpr const char* NO_EDGES = "(no edges)";

}  // namespace mvrcg
