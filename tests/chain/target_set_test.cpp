#include "chain/target_set.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "chain/chain.hpp"
#include "chain/random_source.hpp"
#include "chain/transition.hpp"
#include "support/graph_builder.hpp"

namespace mvrcg {
namespace {

using testing::edgesOf;
using testing::graphOf;

EdgeBounds edgesAtMost(std::int32_t m) {
  EdgeBounds bounds;
  bounds.maxEdges = m;
  return bounds;
}

// A proposal is judged from the live graph's counts and its own changes; each row names the
// count that decides.
TEST(TargetSet, AdmitsExactlyTheChangesThatStayWithinEveryBound) {
  struct Case {
    const char* what;
    EdgeBounds bounds;
    const char* live;
    std::int32_t x;
    // Each write holds the other node, the edge before and the edge after, read from x: with 0->1
    // live, x = 1 sees EDGE_FROM and x = 0 would see EDGE_TO.
    std::vector<EdgeWrite> writes;
    bool admitted;
  };
  EdgeBounds degree2;
  degree2.maxDegree = 2;
  EdgeBounds bidirected0;
  bidirected0.maxBidirected = 0;
  EdgeBounds directed2;
  directed2.maxDirected = 2;
  EdgeBounds undirected2;
  undirected2.maxUndirected = 2;
  // What counts is the total after all writes of a row. Two undirected edges turned directed
  // beside one directed edge give 1 + 2 = 3, past the bound of 2, though either write alone would
  // give 2. A live graph may also start outside: three directed edges with one turned bidirected
  // leave 3 - 1 = 2, which is admitted.
  const std::vector<Case> cases = {
      {"an edge up to the bound",
       edgesAtMost(2),
       "0-1",
       2,
       {{3, EDGE_NONE, EDGE_UNDIRECTED}},
       true},
      {"an edge past the bound", edgesAtMost(2), "0-1, 2-3", 0, {{2, EDGE_NONE, EDGE_TO}}, false},
      {"a removal at the bound",
       edgesAtMost(2),
       "0-1, 2-3",
       0,
       {{1, EDGE_UNDIRECTED, EDGE_NONE}},
       true},
      {"arrowheads keep the edge count",
       edgesAtMost(2),
       "0-1, 0-2",
       0,
       {{1, EDGE_UNDIRECTED, EDGE_FROM}, {2, EDGE_UNDIRECTED, EDGE_FROM}},
       true},
      {"a third neighbour of x", degree2, "0-1, 0-2", 0, {{3, EDGE_NONE, EDGE_UNDIRECTED}}, false},
      {"a third neighbour of the other end",
       degree2,
       "0-1, 0-2",
       3,
       {{0, EDGE_NONE, EDGE_UNDIRECTED}},
       false},
      {"a second neighbour at both ends", degree2, "0-1, 2-3", 1, {{2, EDGE_NONE, EDGE_TO}}, true},
      {"a bidirected edge added", bidirected0, "", 0, {{1, EDGE_NONE, EDGE_BIDIRECTED}}, false},
      {"an arrowhead that makes one",
       bidirected0,
       "0->1, 0->2",
       1,
       {{0, EDGE_FROM, EDGE_BIDIRECTED}},
       false},
      {"directed edges from undirected ones",
       directed2,
       "0-1, 0-2, 0->3",
       0,
       {{1, EDGE_UNDIRECTED, EDGE_FROM}, {2, EDGE_UNDIRECTED, EDGE_FROM}},
       false},
      {"directed edges turned bidirected",
       directed2,
       "1->0, 2->0, 0->3",
       0,
       {{3, EDGE_TO, EDGE_BIDIRECTED}},
       true},
      {"undirected edges from directed ones",
       undirected2,
       "0-1, 3->0, 2->0",
       0,
       {{3, EDGE_FROM, EDGE_UNDIRECTED}, {2, EDGE_FROM, EDGE_UNDIRECTED}},
       false},
  };
  for (const Case& c : cases) {
    const GraphMatrix live = graphOf(5, c.live);
    const TargetSet target(c.bounds, GraphView(live), 5);
    EXPECT_EQ(target.admits(c.x, c.writes.data(), c.writes.size()), c.admitted) << c.what;
  }
}

TEST(TargetSet, NamesTheBoundsAndTalliesAGraph) {
  EdgeBounds bounds;
  bounds.maxBidirected = 1;
  bounds.maxEdges = 4;
  EXPECT_EQ(boundsText(bounds), "--max-edges 4 --max-bidirected 1");
  EXPECT_EQ(boundsText(EdgeBounds{}), "");
  // Node 2 touches 1, 3 and 4, hence the largest degree of 3. The 4 edges and the 1 bidirected
  // edge sit exactly on their bounds, which are inclusive; only the degree bound of 2 set below is
  // exceeded.
  const GraphMatrix graph = graphOf(5, "0-1, 1->2, 3->2, 2<->4");
  const GraphTally tally = graphTally(GraphView(graph), 5);
  EXPECT_EQ(tally.edges, 4);
  EXPECT_EQ(tally.undirected, 1);
  EXPECT_EQ(tally.directed, 2);
  EXPECT_EQ(tally.bidirected, 1);
  EXPECT_EQ(tally.maxDegree, 3);
  EXPECT_TRUE(withinBounds(bounds, tally));
  bounds.maxDegree = 2;
  EXPECT_FALSE(withinBounds(bounds, tally));
}

// The bounds whose sets the enumeration finds unconnected (tests/enumeration/connectivity_test
// compares this rule with it set by set).
TEST(TargetSet, RefusesBoundsThatCutTheEmptyGraphOff) {
  EdgeBounds undirected1;
  undirected1.maxUndirected = 1;
  // A problem means refusal, and it depends on the node count: at most one undirected edge is
  // accepted on 2 nodes and refused on 3.
  EXPECT_FALSE(boundsProblem(undirected1, 2));
  EXPECT_TRUE(boundsProblem(undirected1, 3));
  EdgeBounds directed0;
  directed0.maxDirected = 0;
  EXPECT_FALSE(boundsProblem(directed0, 3));
  EXPECT_TRUE(boundsProblem(directed0, 4));
  // A further bound can lift a refusal: without directed edges 4 nodes are refused, but with
  // bidirected edges held to 3 even 40 nodes pass.
  directed0.maxBidirected = 3;
  EXPECT_FALSE(boundsProblem(directed0, 40));
  EXPECT_FALSE(boundsProblem(edgesAtMost(0), 40));
}

// The restricted chain takes the same draws as the unrestricted one from the same graph, and
// makes its move exactly when that move is accepted and lands within the bounds: checked step
// by step against an unrestricted chain started afresh from the restricted chain's graph, for
// the mask form (through Chain) and for the reference transition, with either kernel.
TEST(TargetSet, RestrictedChainIsTheChainWithOutsideCandidatesRejected) {
  std::vector<EdgeBounds> boundsList;
  boundsList.push_back(edgesAtMost(3));
  EdgeBounds mixed;
  mixed.maxDegree = 2;
  mixed.maxBidirected = 1;
  boundsList.push_back(mixed);
  EdgeBounds kinds;
  kinds.maxDirected = 3;
  kinds.maxUndirected = 2;
  kinds.maxEdges = 6;
  boundsList.push_back(kinds);
  for (const Kernel kernel : {Kernel::Local, Kernel::Mixed, Kernel::Component})
    for (const std::int32_t n : {4, 7, 70}) {
      // On 70 nodes the few moves of a bounded chain are edges added on the empty graph, the
      // same for every kernel; the component kernel's moves of several pairs come on fewer.
      if (kernel == Kernel::Component && n > 10) continue;
      for (const EdgeBounds& bounds : boundsList) {
        Chain restricted(GraphMatrix(n), bounds, kernel);
        GraphMatrix reference(n);
        TargetSet referenceTarget(bounds, GraphView(reference), n);
        CRandSource random(17);
        CRandSource referenceRandom(17);
        int moves = 0;
        const int steps = n > 10 ? 1500 : 4000;
        for (int step = 0; step < steps; ++step) {
          const GraphMatrix before = restricted.graph();
          Chain free(before, kernel);
          CRandSource freeRandom = random;
          const bool freeAccepted = free.step(freeRandom);
          const bool expected = freeAccepted && withinBounds(bounds, graphTally(free.view(), n));
          ASSERT_EQ(restricted.step(random), expected)
              << n << " step " << step << " " << edgesOf(before);
          ASSERT_EQ(restricted.graph(), expected ? free.graph() : before) << n << " step " << step;
          ASSERT_EQ(tryTransition(reference, referenceRandom, kernel, referenceTarget), expected)
              << step;
          ASSERT_EQ(reference, restricted.graph()) << n << " step " << step;
          CRandSource next = random;
          CRandSource referenceNext = referenceRandom;
          const std::int32_t draw = next.next();
          ASSERT_EQ(draw, freeRandom.next()) << "the draws differ at step " << step;
          ASSERT_EQ(draw, referenceNext.next()) << "the draws differ at step " << step;
          moves += expected ? 1 : 0;
        }
        // On 70 nodes a bounded graph is rarely drawn on its few edges.
        EXPECT_GT(moves, n > 10 ? 3 : 50) << n << " " << boundsText(bounds);
      }
    }
}

}  // namespace
}  // namespace mvrcg
