#include "graph/graph_matrix.hpp"

#include <gtest/gtest.h>

#include "support/graph_builder.hpp"
#include "support/node_count.hpp"

namespace mvrcg {
namespace {

TEST(GraphMatrix, EmptyGraphHasOnlyZeroCells) {
  for (const std::int32_t n : {0, 1, 2, 7}) {
    const testing::NodeCountScope nodeCountScope(n);
    const GraphMatrix graph;
    for (std::int32_t a = 0; a < n; ++a)
      for (std::int32_t b = 0; b < n; ++b) EXPECT_EQ(graph[a][b], EDGE_NONE) << n;
    EXPECT_EQ(copyGraph(graph), graph) << n;
  }
}

TEST(GraphMatrix, CopyHoldsEveryCodeAndSharesNoRow) {
  const GraphMatrix source = testing::graphOf(4, "0->1, 1<->2, 2-3, 0<-3");
  GraphMatrix copy = copyGraph(source);
  EXPECT_EQ(copy, source);
  EXPECT_EQ(copy[0][1], EDGE_TO);
  EXPECT_EQ(copy[1][0], EDGE_FROM);
  EXPECT_EQ(copy[1][2], EDGE_BIDIRECTED);
  EXPECT_EQ(copy[3][2], EDGE_UNDIRECTED);
  EXPECT_EQ(copy[0][2], EDGE_NONE);

  for (std::int32_t a = 0; a < 4; ++a) copy[a][(a + 1) % 4] = EDGE_BIDIRECTED;
  EXPECT_EQ(source, testing::graphOf(4, "0->1, 1<->2, 2-3, 0<-3"));
  EXPECT_NE(copy, source);
}

TEST(GraphMatrix, SetEdgeWritesThePartnerCell) {
  const struct {
    std::int32_t code;
    std::int32_t partner;
  } cases[] = {{EDGE_NONE, EDGE_NONE},
               {EDGE_TO, EDGE_FROM},
               {EDGE_FROM, EDGE_TO},
               {EDGE_UNDIRECTED, EDGE_UNDIRECTED},
               {EDGE_BIDIRECTED, EDGE_BIDIRECTED}};
  for (const auto& c : cases) {
    const testing::NodeCountScope nodeCountScope(3);
    GraphMatrix graph;
    setEdge(graph, 2, 0, c.code);
    EXPECT_EQ(graph[2][0], c.code);
    EXPECT_EQ(graph[0][2], c.partner) << c.code;
  }
}

// A graph keeps the count it was made with, whatever nodeCount becomes.
TEST(GraphMatrix, KeepsItsNodeCount) {
  const testing::NodeCountScope nodeCountScope(3);
  EXPECT_EQ(GraphMatrix().nodes(), 3);
  const GraphMatrix five(5);
  EXPECT_EQ(five.nodes(), 5);
  EXPECT_EQ(five.at(4, 3), EDGE_NONE);
  EXPECT_NE(five, GraphMatrix());
}

#ifdef MVRCG_CHECKS
// With the checks built in, a graph used on another count stops the process at once, instead
// of reading past its rows or leaving cells unread.
TEST(GraphMatrixDeathTest, StopsWhenUsedWithAnotherNodeCount) {
  const testing::NodeCountScope nodeCountScope(3);
  GraphMatrix graph;
  const testing::NodeCountScope larger(4);
  EXPECT_DEATH(graph[0][1] = EDGE_TO, "row 0 of a graph on 3 nodes used with nodeCount 4");
}
#endif

}  // namespace
}  // namespace mvrcg
