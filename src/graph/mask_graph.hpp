#pragma once

#include <array>
#include <bit>
#include <cstdint>

#include "graph/graph_matrix.hpp"

namespace mvrcg {

// The largest nodeCount whose graphs fit the mask form: one bit per node in a 64-bit word.
inline constexpr std::int32_t MASK_GRAPH_MAX_NODES = 64;

// A set of nodes, bit v standing for node v.
using NodeMask = std::uint64_t;
using NodeMasks = std::array<NodeMask, MASK_GRAPH_MAX_NODES>;

constexpr NodeMask nodeBit(std::int32_t v) { return NodeMask{1} << v; }

// Nodes 0 to n - 1.
constexpr NodeMask firstNodes(std::int32_t n) {
  return n >= MASK_GRAPH_MAX_NODES ? ~NodeMask{0} : nodeBit(n) - 1;
}

// The number of nodes in `set`. Inline, since without a popcount instruction in the target's
// baseline std::popcount becomes a library call.
constexpr std::int32_t nodesIn(NodeMask set) {
  set -= (set >> 1) & 0x5555555555555555u;
  set = (set & 0x3333333333333333u) + ((set >> 2) & 0x3333333333333333u);
  set = (set + (set >> 4)) & 0x0f0f0f0f0f0f0f0fu;
  return static_cast<std::int32_t>((set * 0x0101010101010101u) >> 56);
}

// The node at `position` (from 0) in the ascending order of `set`.
constexpr std::int32_t nodeAt(NodeMask set, std::int32_t position) {
  for (; position > 0; --position) set &= set - 1;
  return std::countr_zero(set);
}

// Calls visit(v) for every node v of `set`, ascending.
template <typename Visit>
void forEachNode(NodeMask set, Visit visit) {
  for (; set != 0; set &= set - 1) visit(static_cast<std::int32_t>(std::countr_zero(set)));
}

// True when test(v) holds for some node v of `set`, trying them in ascending order.
template <typename Test>
bool anyNode(NodeMask set, Test test) {
  for (; set != 0; set &= set - 1)
    if (test(static_cast<std::int32_t>(std::countr_zero(set)))) return true;
  return false;
}

// The same graph as a GraphMatrix on at most MASK_GRAPH_MAX_NODES nodes, held as three bit sets
// per node, so that a whole row is tested or changed in one word. Rows nodeCount and above stay
// empty. For every pair a, b:
//   bit b of adjacent[a]  <=> [a][b] != 0
//   bit b of headAt[a]    <=> [a][b] is -1 or 3 (an arrowhead at a)
//   bit b of headAway[a]  <=> [a][b] is 1 or 3  (an arrowhead at b), i.e. bit a of headAt[b]
struct MaskGraph {
  // The empty graph.
  MaskGraph() : adjacent{}, headAt{}, headAway{} {}

  // Rows left unset, for working storage that writes every row below nodeCount before reading
  // any and never reads the others: clearing all 64 rows would cost more than the work.
  struct UnsetRows {};
  explicit MaskGraph(UnsetRows) {}

  NodeMasks adjacent;
  NodeMasks headAt;
  NodeMasks headAway;

  bool operator==(const MaskGraph&) const = default;
};

// The mask form of a matrix on nodeCount <= MASK_GRAPH_MAX_NODES nodes with the pair invariant.
MaskGraph maskGraphOf(const GraphMatrix& graph);

// The matrix that `graph` stands for.
GraphMatrix matrixOf(const MaskGraph& graph);

// The edge code of cell [a][b].
inline std::int32_t edgeCode(const MaskGraph& graph, std::int32_t a, std::int32_t b) {
  // Indexed by the three bits: adjacent, arrowhead at a, arrowhead at b.
  constexpr std::int32_t CODE_OF_BITS[8] = {EDGE_NONE, EDGE_UNDIRECTED, EDGE_NONE, EDGE_FROM,
                                            EDGE_NONE, EDGE_TO,         EDGE_NONE, EDGE_BIDIRECTED};
  return CODE_OF_BITS[((graph.adjacent[a] >> b) & 1) | (((graph.headAt[a] >> b) & 1) << 1) |
                      (((graph.headAway[a] >> b) & 1) << 2)];
}

// Puts an arrowhead at a on the existing edge a-b (a - b becomes b -> a, a -> b becomes a <-> b).
inline void addArrowheadAt(MaskGraph& graph, std::int32_t a, std::int32_t b) {
  graph.headAt[a] |= nodeBit(b);
  graph.headAway[b] |= nodeBit(a);
}

// Writes both cells of the pair a-b: code at [a][b], its partner at [b][a].
inline void setEdge(MaskGraph& graph, std::int32_t a, std::int32_t b, std::int32_t code) {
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

// The nodes joined to a by an undirected edge.
inline NodeMask undirectedAt(const MaskGraph& graph, std::int32_t a) {
  return graph.adjacent[a] & ~graph.headAt[a] & ~graph.headAway[a];
}

// The nodes joined to a by an undirected or a bidirected edge: a's chain-component neighbours.
inline NodeMask undirectedOrBidirectedAt(const MaskGraph& graph, std::int32_t a) {
  return graph.adjacent[a] & ~(graph.headAt[a] ^ graph.headAway[a]);
}

// The nodes b with a directed edge a -> b.
inline NodeMask directedFrom(const MaskGraph& graph, std::int32_t a) {
  return graph.headAway[a] & ~graph.headAt[a];
}

}  // namespace mvrcg
