#include "essential/complete_orientation.hpp"

#include <vector>

namespace mvrcg {

namespace {

using NodeList = std::vector<std::int32_t>;

// The blocks of the graph: its nodes joined by paths of bidirected edges, as lists of members.
// `blockOf` receives each node's block number.
std::vector<NodeList> bidirectedBlocks(const GraphMatrix& graph, NodeList& blockOf) {
  std::vector<NodeList> blocks;
  blockOf.assign(static_cast<std::size_t>(nodeCount), -1);
  for (std::int32_t start = 0; start < nodeCount; ++start) {
    if (blockOf[start] >= 0) continue;
    const auto block = static_cast<std::int32_t>(blocks.size());
    NodeList members{start};
    blockOf[start] = block;
    for (std::size_t next = 0; next < members.size(); ++next) {
      for (std::int32_t k = 0; k < nodeCount; ++k) {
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
  for (const std::int32_t s : members) {
    const std::int32_t* row = working[s];
    for (std::int32_t k = 0; k < nodeCount; ++k)
      if (row[k] == EDGE_TO && !placed[static_cast<std::size_t>(blockOf[k])]) return false;
    for (std::int32_t y = 0; y < nodeCount; ++y) {
      if (row[y] != EDGE_UNDIRECTED) continue;
      // y -> s is new: every other arrowhead at s, old or new, must come from a neighbour of y.
      for (std::int32_t w = 0; w < nodeCount; ++w) {
        const bool arrowheadAtS = hasArrowheadAtRowNode(row[w]) || row[w] == EDGE_UNDIRECTED;
        if (w != y && arrowheadAtS && working[y][w] == EDGE_NONE) return false;
      }
    }
  }
  return true;
}

}  // namespace

// An elimination in the manner of Dor and Tarsi, over blocks instead of nodes. Without undirected
// edges, a semi-directed cycle is a directed edge inside a block or a directed cycle among blocks,
// so a valid orientation orders the blocks, and the last block in that order has every edge to
// the others coming in. Hence, while a valid orientation exists, some unplaced block can come
// last. Conversely, placing any block that can come last keeps a valid orientation of the rest
// whenever there was one: the rest keeps that orientation, which loses only arrowheads at the
// rest's nodes (their edges to the placed block have tails at them), so it makes no new
// collider and no cycle there, and a block with every edge coming in closes no cycle. So the
// first block that can come last is always a safe choice, no choice is ever undone, and getting
// stuck proves that no valid orientation exists.
bool orientCompletely(GraphMatrix& working) {
  NodeList blockOf;
  const std::vector<NodeList> blocks = bidirectedBlocks(working, blockOf);
  // An undirected or directed edge inside a block closes a cycle with the block's bidirected
  // path, whichever way it points.
  for (std::int32_t a = 0; a < nodeCount; ++a) {
    for (std::int32_t b = a + 1; b < nodeCount; ++b) {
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
      for (std::int32_t y = 0; y < nodeCount; ++y)
        if (working[s][y] == EDGE_UNDIRECTED) setEdge(working, y, s, EDGE_TO);
    placed[last] = true;
  }
  return true;
}

}  // namespace mvrcg
