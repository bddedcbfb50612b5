#include "essential/complete_orientation.hpp"

#include <vector>

namespace mvrcg {

namespace {

using NodeList = std::vector<std::int32_t>;

// The blocks of the graph: its nodes joined by paths of bidirected edges, as lists of members.
// `blockOf` receives each node's block number.
std::vector<NodeList> bidirectedBlocks(const GraphMatrix& graph, NodeList& blockOf) {
  std::vector<NodeList> blocks;
  const std::int32_t n = graph.nodes();
  blockOf.assign(static_cast<std::size_t>(n), -1);
  for (std::int32_t start = 0; start < n; ++start) {
    if (blockOf[start] >= 0) continue;
    const auto block = static_cast<std::int32_t>(blocks.size());
    NodeList members{start};
    blockOf[start] = block;
    for (std::size_t next = 0; next < members.size(); ++next) {
      for (std::int32_t k = 0; k < n; ++k) {
        if (graph[members[next]][k] == EDGE_BIDIRECTED && blockOf[k] < 0) {
          blockOf[k] = block;
          members.push_back(k);
        }
      }
    }
    blocks.push_back(std::move(members));
  }
  return blocks;
}

// Whether the block can come last among the blocks not yet placed: no directed edge leaves it
// for one of them, and turning all its undirected edges into it makes no new unshielded
// collider at its members. Its edges to placed blocks already carry tails at its members.
bool canComeLast(const GraphMatrix& working, const NodeList& members, const NodeList& blockOf,
                 const std::vector<bool>& placed) {
  const std::int32_t n = working.nodes();
  for (const std::int32_t s : members) {
    const std::int32_t* row = working[s];
    for (std::int32_t k = 0; k < n; ++k)
      if (row[k] == EDGE_TO && !placed[static_cast<std::size_t>(blockOf[k])]) return false;
    for (std::int32_t y = 0; y < n; ++y) {
      if (row[y] != EDGE_UNDIRECTED) continue;
      // y -> s is new: every other arrowhead at s, old or new, must come from a neighbour of y.
      for (std::int32_t w = 0; w < n; ++w) {
        const bool arrowheadAtS = hasArrowheadAtRowNode(row[w]) || row[w] == EDGE_UNDIRECTED;
        if (w != y && arrowheadAtS && working[y][w] == EDGE_NONE) return false;
      }
    }
  }
  return true;
}

}  // namespace

// An elimination in the manner of Dor and Tarsi, over blocks instead of nodes: again and again,
// a block that can come last among the unplaced ones is placed, its undirected edges turned into
// it. Once no edge is undirected, a semi-directed cycle is a directed edge inside a block or a
// directed cycle among blocks. Why getting stuck proves that no valid orientation exists:
// (1) If the unplaced part has a valid orientation, its blocks have an order in which every edge
// between two of them points forwards. The last block of that order can come last: no edge
// leaves it, and turning its undirected edges into it gives exactly the arrowheads that the
// valid orientation has at its members. So some block can always be placed.
// (2) If the unplaced part has a valid orientation O, then after placing any block B that can
// come last the rest still has one: O on the edges among the rest. At the rest's nodes it lacks
// only the arrowheads that O had from B (those edges now have tails there), so together with
// B's edges it makes no new collider; B's own arrowheads passed the test when it was placed; and
// B, with no edge leaving it, closes no cycle.
// So no choice ever has to be undone, and the first block that can come last will do.
bool orientCompletely(GraphMatrix& working) {
  NodeList blockOf;
  const std::vector<NodeList> blocks = bidirectedBlocks(working, blockOf);
  // An undirected or directed edge inside a block closes a cycle with the block's bidirected
  // path, whichever way it points.
  const std::int32_t n = working.nodes();
  for (std::int32_t a = 0; a < n; ++a) {
    for (std::int32_t b = a + 1; b < n; ++b) {
      const std::int32_t cell = working[a][b];
      if (blockOf[a] == blockOf[b] && cell != EDGE_NONE && cell != EDGE_BIDIRECTED) return false;
    }
  }

  std::vector<bool> placed(blocks.size(), false);
  for (std::size_t left = blocks.size(); left > 0; --left) {
    std::size_t last = 0;
    while (last < blocks.size() &&
           (placed[last] || !canComeLast(working, blocks[last], blockOf, placed)))
      ++last;
    if (last == blocks.size()) return false;
    for (const std::int32_t s : blocks[last])
      for (std::int32_t y = 0; y < n; ++y)
        if (working[s][y] == EDGE_UNDIRECTED) setEdge(working, y, s, EDGE_TO);
    placed[last] = true;
  }
  return true;
}

}  // namespace mvrcg
