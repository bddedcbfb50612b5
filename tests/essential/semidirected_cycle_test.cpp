/*
 * Runs hasSemidirectedCycle on small graphs built from edge text and compares its yes-or-no answer
 * with a table. The cases fix what counts as a cycle: it needs a directed edge, its directed edges
 * must agree on one way round, and undirected or bidirected edges may close it. A further test
 * writes codes straight onto the diagonal.
 */
#include "essential/semidirected_cycle.hpp"

#include <gtest/gtest.h>

#include "support/graph_builder.hpp"

namespace mvrcg {
namespace {

struct CycleCase {
  const char* label;
  std::int32_t n;
  const char* edges;
  bool cycle;
};

const CycleCase CYCLE_CASES[] = {
    {"no nodes", 0, "", false},
    {"no edges", 4, "", false},
    {"undirected and bidirected cycles only", 4, "0-1, 1-2, 2<->0, 2-3, 3<->0", false},
    {"directed 3-cycle", 3, "0->1, 1->2, 2->0", true},
    {"directed edge closed by undirected and bidirected", 3, "0->1, 1-2, 2<->0", true},
    {"closed backwards by bidirected only", 2, "0<->1", false},
    {"all kinds mixed", 4, "0->1, 1<->2, 2->3, 3-0", true},
    {"directed edges both leaving the same node", 3, "0->1, 1-2, 0->2", false},
    {"collider", 3, "0->2, 1->2", false},
    {"leaving a component in several directions", 5, "0-1, 1-2, 0->3, 2->4, 1->4", false},
    {"descending directed path", 6, "5->4, 4->3, 3->2, 2->1, 1->0", false},
    {"ascending directed path", 6, "0->1, 1->2, 2->3, 3->4, 4->5", false},
    {"long cycle against the index order", 6, "5->4, 4->3, 3->2, 2->1, 1->0, 0->5", true},
};

TEST(SemidirectedCycle, DecidesTheTableOfCases) {
  for (const auto& c : CYCLE_CASES) {
    const GraphMatrix graph = testing::graphOf(c.n, c.edges);
    EXPECT_EQ(hasSemidirectedCycle(graph), c.cycle) << c.label;
    // Comparing with a graph built afresh from the same text shows that the call left its argument
    // as it was.
    EXPECT_EQ(graph, testing::graphOf(c.n, c.edges)) << c.label << ": input changed";
  }
}

TEST(SemidirectedCycle, DiagonalCountsOnlyAsADirectedSelfLoop) {
  const struct {
    std::int32_t code;
    bool cycle;
  } cases[] = {
      {EDGE_TO, true}, {EDGE_UNDIRECTED, false}, {EDGE_BIDIRECTED, false}, {EDGE_FROM, false}};
  for (const auto& c : cases) {
    GraphMatrix graph = testing::graphOf(3, "0-1");
    // Node 2 has no other edge and 0-1 alone gives no cycle, so the answer rests on this one cell.
    graph[2][2] = c.code;
    EXPECT_EQ(hasSemidirectedCycle(graph), c.cycle) << c.code;
  }
}

}  // namespace
}  // namespace mvrcg
