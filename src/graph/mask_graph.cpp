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

namespace {

// The code of a cell from its three bits: adjacent, arrowhead at the row node, at the column node.
constexpr std::int32_t CODE_OF_BITS[8] = {EDGE_NONE,       EDGE_UNDIRECTED, EDGE_NONE, EDGE_FROM,
                                          EDGE_NONE,       EDGE_TO,         EDGE_NONE, EDGE_BIDIRECTED};

}  // namespace

GraphMatrix matrixOf(const MaskGraph& graph) {
  GraphMatrix matrix;
  for (std::int32_t a = 0; a < nodeCount; ++a)
    for (std::int32_t b = 0; b < nodeCount; ++b) matrix[a][b] = edgeCode(graph, a, b);
  return matrix;
}

std::int32_t edgeCode(const MaskGraph& graph, std::int32_t a, std::int32_t b) {
  const std::size_t bits = ((graph.adjacent[a] >> b) & 1) | (((graph.headAt[a] >> b) & 1) << 1) |
                           (((graph.headAway[a] >> b) & 1) << 2);
  return CODE_OF_BITS[bits];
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
