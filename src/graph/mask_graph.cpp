/*
 * Converts a graph cell by cell between its matrix and its three node sets per node, and
 * instantiates both templates here for every listed width, as the header only declares them.
 */
#include "graph/mask_graph.hpp"

namespace mvrcg {

template <std::size_t W>
MaskGraph<W> maskGraphOf(const GraphMatrix& graph) {
  const NodeIndex n = graph.nodes();
  MaskGraph<W> masks(n);
  for (NodeIndex a = 0; a < n; ++a) {
    const auto a_ = static_cast<std::size_t>(a);
    for (NodeIndex b = 0; b < n; ++b) {
      const std::int32_t cell = graph[a][b];
      // Only row a is filled from a cell, so headAway[a] mirrors headAt[b] only when [b][a] holds
      // the partner code of [a][b].
      if (cell != EDGE_NONE) insertNode(masks.adjacent[a_], b);
      if (hasArrowheadAtRowNode(cell)) insertNode(masks.headAt[a_], b);
      if (hasArrowheadAtColumnNode(cell)) insertNode(masks.headAway[a_], b);
    }
  }
  return masks;
}

template <std::size_t W>
GraphMatrix matrixOf(const MaskGraph<W>& graph) {
  const NodeIndex n = graph.nodes();
  GraphMatrix matrix(n);
  for (NodeIndex a = 0; a < n; ++a)
    for (NodeIndex b = 0; b < n; ++b) matrix[a][b] = edgeCode(graph, a, b);
  return matrix;
}

#define MVRCG_INSTANTIATE(W)                                \
  template MaskGraph<W> maskGraphOf<W>(const GraphMatrix&); \
  template GraphMatrix matrixOf<W>(const MaskGraph<W>&);
MVRCG_FOR_EACH_MASK_WIDTH(MVRCG_INSTANTIATE)
#undef MVRCG_INSTANTIATE

}  // namespace mvrcg
