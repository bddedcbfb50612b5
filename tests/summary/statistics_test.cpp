/*
 * Builds small graphs from edge lists and compares their six statistics with values written by
 * hand; in each row the adjacencies are the sum of the three kinds of edge.
 */
#include "summary/statistics.hpp"

#include <gtest/gtest.h>

#include "support/graph_builder.hpp"

namespace mvrcg {
namespace {

TEST(GraphStatistics, CountsEachKindOfEdgeOnce) {
  const struct {
    std::int32_t n;
    const char* edges;
    GraphStatistics expected;  // undirected, directed, bidirected, adjacencies, indicators
  } cases[] = {
      {0, "", {0, 0, 0, 0, 1, 1}},
      {4, "", {0, 0, 0, 0, 1, 1}},
      {4, "0-1, 2-3", {2, 0, 0, 2, 1, 1}},
      {4, "0->1, 2-3", {1, 1, 0, 2, 1, 0}},
      {3, "1->0, 2->1", {0, 2, 0, 2, 1, 0}},
      {4, "0<->1", {0, 0, 1, 1, 0, 0}},
      {4, "0->1, 1<->2, 2-3, 3->0", {1, 2, 1, 4, 0, 0}},
  };
  // Without edges both indicators are 1, even on no nodes.
  for (const auto& c : cases)
    EXPECT_EQ(graphStatistics(testing::graphOf(c.n, c.edges)), c.expected) << c.edges;
}

}  // namespace
}  // namespace mvrcg
