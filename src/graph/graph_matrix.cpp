#include "graph/graph_matrix.hpp"

namespace mvrcg {

GraphMatrix::GraphMatrix() {
  // Rows are allocated and cleared one after another, each its own allocation.
  const auto n = static_cast<std::size_t>(nodeCount);
  rows_.reserve(n);
  for (std::size_t a = 0; a < n; ++a) rows_.emplace_back(n, EDGE_NONE);
}

GraphMatrix copyGraph(const GraphMatrix& source) { return source; }

void setEdge(GraphMatrix& graph, std::int32_t a, std::int32_t b, std::int32_t code) {
  graph[a][b] = code;
  graph[b][a] = partnerCode(code);
}

}  // namespace mvrcg
