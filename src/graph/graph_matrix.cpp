/*
 * Builds the matrix of a graph without edges and keeps both cells of a pair in step when an edge
 * is written; under MVRCG_CHECKS a row outside the graph aborts the process.
 */
#include "graph/graph_matrix.hpp"

#ifdef MVRCG_CHECKS
#include <cstdio>
#include <cstdlib>
#endif

namespace mvrcg {

GraphMatrix::GraphMatrix(std::int32_t nodes) : nodes_(nodes) {
  // Rows are allocated and cleared one after another, each its own allocation.
  const auto n = static_cast<std::size_t>(nodes);
  rows_.reserve(n);
  for (std::size_t a = 0; a < n; ++a) rows_.emplace_back(n, EDGE_NONE);
}

#ifdef MVRCG_CHECKS
std::size_t GraphMatrix::checkedRow(std::int32_t row) const {
  if (row < 0 || row >= nodes_) {
    std::fprintf(stderr, "GraphMatrix: row %d of a graph on %d nodes\n", row, nodes_);
    std::abort();
  }
  return static_cast<std::size_t>(row);
}
#endif

GraphMatrix copyGraph(const GraphMatrix& source) { return source; }

void setEdge(GraphMatrix& graph, std::int32_t a, std::int32_t b, std::int32_t code) {
  graph[a][b] = code;
  // Code 1 at [2][5] puts -1 at [5][2]; 0, 2 and 3 are their own partners.
  graph[b][a] = partnerCode(code);
}

}  // namespace mvrcg
