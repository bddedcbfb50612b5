/*
 * Tests the square matrix of edge codes that represents a graph: it starts with empty cells,
 * copies without sharing rows, and keeps its own node count. setEdge must write both cells of a
 * pair, so that the two ends describe the same edge.
 */
#include "graph/graph_matrix.hpp"

#include <gtest/gtest.h>

#include "support/graph_builder.hpp"

namespace mvrcg {
namespace {

TEST(GraphMatrix, EmptyGraphHasOnlyZeroCells) {
  for (const std::int32_t n : {0, 1, 2, 7}) {
    const GraphMatrix graph(n);
    EXPECT_EQ(graph.nodes(), n);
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

  // These direct writes skip the partner cells, so the copy need not remain a proper graph; only
  // its independence from the source matters here.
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
    GraphMatrix graph(3);
    // Writing from the higher node shows that the partner rule does not depend on which end is
    // named first: EDGE_TO in [2][0] must put EDGE_FROM in [0][2].
    setEdge(graph, 2, 0, c.code);
    EXPECT_EQ(graph[2][0], c.code);
    EXPECT_EQ(graph[0][2], c.partner) << c.code;
  }
}

// Graphs of different counts live side by side, each with its own, and copies keep it.
TEST(GraphMatrix, KeepsItsNodeCount) {
  const GraphMatrix three(3);
  const GraphMatrix five(5);
  EXPECT_EQ(three.nodes(), 3);
  EXPECT_EQ(five.nodes(), 5);
  EXPECT_EQ(five.at(4, 3), EDGE_NONE);
  // Row 3 exists in the graph of five but not in this one, so the bound must come from the graph's
  // own count. The cast discards the result.
  EXPECT_THROW(static_cast<void>(three.at(3, 0)), std::out_of_range);
  EXPECT_NE(five, three);
  EXPECT_EQ(copyGraph(five).nodes(), 5);
}

#ifdef MVRCG_CHECKS
// With the checks built in, a row outside the graph's own count stops the process at once,
// instead of reading past its rows.
TEST(GraphMatrixDeathTest, StopsAtARowOutsideItsNodeCount) {
  // EXPECT_DEATH runs its statement in a child process and matches the text written to stderr, so
  // the test itself goes on after each stop.
  GraphMatrix graph(3);
  EXPECT_DEATH(graph[3][1] = EDGE_TO, "row 3 of a graph on 3 nodes");
  EXPECT_DEATH(static_cast<void>(graph[-1]), "row -1 of a graph on 3 nodes");
}
#endif

}  // namespace
}  // namespace mvrcg
