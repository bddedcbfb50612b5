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

std::int32_t edgeCode(const MaskGraph& graph, std::int32_t a, std::int32_t b) {
  if ((graph.adjacent[a] & nodeBit(b)) == 0) return EDGE_NONE;
  const bool atA = (graph.headAt[a] & nodeBit(b)) != 0;
  const bool atB = (graph.headAway[a] & nodeBit(b)) != 0;
  if (atA) return atB ? EDGE_BIDIRECTED : EDGE_FROM;
  return atB ? EDGE_TO : EDGE_UNDIRECTED;
}

void setEdge(MaskGraph& graph, std::int32_t a, std::int32_t b, std::int32_t code) {
  const NodeMask bitA = nodeBit(a);
  const NodeMask bitB = nodeBit(b);
  // Clears the pair in every mask of both rows, then sets what the code says.
  graph.adjacent[a] &= ~bitB;
  graph.adjacent[b] &= ~bitA;
  graph.headAt[a] &= ~bitB;
  graph.headAway[b] &= ~bitA;
  graph.headAway[a] &= ~bitB;
  graph.headAt[b] &= ~bitA;
  if (code == EDGE_NONE) return;
  graph.adjacent[a] |= bitB;
  graph.adjacent[b] |= bitA;
  if (hasArrowheadAtRowNode(code)) addArrowheadAt(graph, a, b);
  if (hasArrowheadAtColumnNode(code)) addArrowheadAt(graph, b, a);
}

}  // namespace mvrcg
