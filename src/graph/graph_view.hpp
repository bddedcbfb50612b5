#pragma once

#include <cstdint>

#include "graph/graph_matrix.hpp"

namespace mvrcg {

// The edge code of cell [a][b] of a matrix, as every graph form gives it.
inline std::int32_t edgeCode(const GraphMatrix& graph, std::int32_t a, std::int32_t b) {
  return graph[a][b];
}

namespace detail {
// Unqualified, so that the overload for the graph's form is found where the view is made.
template <typename Graph>
std::int32_t cellOf(const void* graph, std::int32_t a, std::int32_t b) {
  return edgeCode(*static_cast<const Graph*>(graph), a, b);
}
}  // namespace detail

// A read-only look at the cells of a graph on nodeCount nodes in whatever form it is kept (a
// GraphMatrix, a chain's mask form), for the writers that go through it cell by cell without a
// copy. The graph must outlive the view and not change while it is read.
class GraphView {
 public:
  // Any form with an edgeCode(form, a, b) overload.
  template <typename Graph>
  explicit GraphView(const Graph& graph) : graph_(&graph), code_(&detail::cellOf<Graph>) {}
  // A matrix is looked at as it stands wherever a view is asked for.
  GraphView(const GraphMatrix& graph)  // NOLINT(google-explicit-constructor)
      : graph_(&graph), code_(&detail::cellOf<GraphMatrix>) {}

  std::int32_t edgeCode(std::int32_t a, std::int32_t b) const { return code_(graph_, a, b); }

 private:
  const void* graph_;
  std::int32_t (*code_)(const void*, std::int32_t, std::int32_t);
};

}  // namespace mvrcg
