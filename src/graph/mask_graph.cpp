#include "graph/mask_graph.hpp"

namespace mvrcg {

MaskGraph maskGraphOf(const GraphMatrix& graph) {
  MaskGraph masks;
  for (std::int32_t a = 0; a < nodeCount; ++a) {
    for (std::int32_t b = 0; b < nodeCount; ++b) {
      const std::int32_t cell = graph[a][b];
      if (cell != EDGE_NONE) masks.adjacent[a] |= nodeBit(b);
      if (hasArrowheadAtRowNode(cell)) masks.headAt[a] |= nodeBit(b);
      if (hasArrowheadAtColumnNode(cell)) masks.headAway[a] |= nodeBit(b);
    }
  }
  return masks;
}

GraphMatrix matrixOf(const MaskGraph& graph) {
  GraphMatrix matrix;
  for (std::int32_t a = 0; a < nodeCount; ++a)
    for (std::int32_t b = 0; b < nodeCount; ++b) matrix[a][b] = edgeCode(graph, a, b);
  return matrix;
}

}  // namespace mvrcg
