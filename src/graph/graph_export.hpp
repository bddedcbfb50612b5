#pragma once

#include <cstdint>
#include <string>

#include "graph/graph_view.hpp"

namespace mvrcg {

// A graph for Graphviz: "digraph sample {", every node 0 .. n-1, then each edge once, as a
// -> b from tail to head for a directed edge, with [dir=none] (no arrowheads) for an
// undirected one and [dir=both] (an arrowhead at each end) for a bidirected one, then "}".
std::string dotText(const GraphView& graph);

// The adjacency matrix of ggm, R's package for mixed graphs, as CSV with the node names
// V0 .. V(n-1) as header and row names: cell [a][b] is 1 for a -> b (and 0 at [b][a]), 10 at
// both cells of an undirected edge, 100 at both cells of a bidirected one, 0 otherwise. R reads
// it as ggm's functions take it with as.matrix(read.csv(path, row.names = 1)).
std::string ggmText(const GraphView& graph);

// The ggm code of the cell [a][b] that holds `code`.
constexpr int ggmCode(std::int32_t code) {
  return code == EDGE_TO ? 1 : code == EDGE_UNDIRECTED ? 10 : code == EDGE_BIDIRECTED ? 100 : 0;
}

}  // namespace mvrcg
