#include "graph/mask_graph.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "chain/random_source.hpp"
#include "support/graph_builder.hpp"
#include "support/graph_enumeration.hpp"
#include "support/node_count.hpp"
#include "support/random_graphs.hpp"

namespace mvrcg {
namespace {

using testing::edgesOf;

TEST(MaskGraph, HoldsEveryGraphOfThreeNodesCellForCell) {
  testing::forEachGraph(3, testing::ALL_CODES, [](const GraphMatrix& graph) {
    const MaskGraph masks = maskGraphOf(graph);
    for (std::int32_t a = 0; a < nodeCount; ++a) {
      for (std::int32_t b = 0; b < nodeCount; ++b) {
        ASSERT_EQ(edgeCode(masks, a, b), graph[a][b]) << edgesOf(graph);
        ASSERT_EQ((masks.headAway[a] >> b) & 1, (masks.headAt[b] >> a) & 1) << edgesOf(graph);
      }
    }
    ASSERT_EQ(matrixOf(masks), graph) << edgesOf(graph);
  });
}

// Random writes into both forms of the same graph keep them the same graph, and leave the rows
// beyond nodeCount empty.
TEST(MaskGraph, SetEdgeWritesThePairAsTheMatrixDoes) {
  for (const std::int32_t n : {2, 9, 64}) {
    const testing::NodeCountScope nodeCountScope(n);
    CRandSource random(static_cast<std::uint32_t>(n));
    GraphMatrix matrix = testing::randomGraph(0.3, testing::EDGE_CODES, random);
    MaskGraph masks = maskGraphOf(matrix);
    for (int write = 0; write < 3000; ++write) {
      const std::int32_t a = random.below(n);
      std::int32_t b = random.below(n);
      while (b == a) b = random.below(n);
      const std::int32_t code = testing::ALL_CODES[static_cast<std::size_t>(random.below(5))];
      setEdge(matrix, a, b, code);
      setEdge(masks, a, b, code);
      for (std::int32_t c = 0; c < n; ++c) {
        ASSERT_EQ(edgeCode(masks, a, c), matrix[a][c]) << n << " write " << write;
        ASSERT_EQ(edgeCode(masks, b, c), matrix[b][c]) << n << " write " << write;
      }
    }
    EXPECT_EQ(masks, maskGraphOf(matrix)) << n;
  }
}

TEST(NodeMask, CountsSelectsAndVisitsInAscendingOrder) {
  CRandSource random(11);
  std::vector<NodeMask> sets = {0, 1, nodeBit(63), ~NodeMask{0}, 0x8000000000000001u};
  for (int s = 0; s < 200; ++s)
    sets.push_back((static_cast<NodeMask>(random.next()) << 33) ^ (static_cast<NodeMask>(random.next()) << 2) ^
                   static_cast<NodeMask>(random.next()));
  for (const NodeMask set : sets) {
    std::vector<std::int32_t> members;
    for (std::int32_t v = 0; v < MASK_GRAPH_MAX_NODES; ++v)
      if ((set >> v) & 1) members.push_back(v);
    EXPECT_EQ(nodesIn(set), static_cast<std::int32_t>(members.size())) << set;
    for (std::size_t p = 0; p < members.size(); ++p)
      EXPECT_EQ(nodeAt(set, static_cast<std::int32_t>(p)), members[p]) << set;
    std::vector<std::int32_t> visited;
    forEachNode(set, [&](std::int32_t v) { visited.push_back(v); });
    EXPECT_EQ(visited, members) << set;
    if (members.size() >= 2) {
      std::int32_t tried = 0;
      EXPECT_TRUE(anyNode(set, [&](std::int32_t v) { return ++tried, v == members[1]; }));
      EXPECT_EQ(tried, 2) << "anyNode stops at the first node that passes";
    }
  }
  NodeMask first = 0;
  for (std::int32_t n = 0; n <= MASK_GRAPH_MAX_NODES; ++n) {
    EXPECT_EQ(firstNodes(n), first) << n;
    if (n < MASK_GRAPH_MAX_NODES) first |= nodeBit(n);
  }
}

}  // namespace
}  // namespace mvrcg
