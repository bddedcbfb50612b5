#include "chain/transition.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "essential/validity.hpp"
#include "support/graph_builder.hpp"
#include "support/scripted_random.hpp"

namespace mvrcg {
namespace {

using testing::edgesOf;
using testing::graphOf;
using testing::ScriptedRandom;

struct TransitionCase {
  const char* label;
  std::int32_t n;
  const char* live;
  std::vector<std::int32_t> draws;  // x, y (and redraws), operator, then operators 6 and 7's
  bool accepted;
  const char* after;
};

const TransitionCase TRANSITION_CASES[] = {
    {"add undirected on the empty graph", 3, "", {0, 1, OP_ADD_UNDIRECTED}, true, "0-1"},
    {"a lone directed edge is not essential", 3, "", {0, 1, OP_ADD_DIRECTED}, false, ""},
    {"a lone bidirected edge is not essential", 3, "", {2, 1, OP_ADD_BIDIRECTED}, false, ""},
    {"remove undirected on the empty graph", 3, "", {0, 1, OP_REMOVE_UNDIRECTED}, false, ""},
    {"remove directed on the empty graph", 3, "", {0, 1, OP_REMOVE_DIRECTED}, false, ""},
    {"remove bidirected on the empty graph", 3, "", {0, 1, OP_REMOVE_BIDIRECTED}, false, ""},
    {"add arrowheads on the empty graph", 3, "", {0, 1, OP_ADD_ARROWHEADS}, false, ""},
    {"remove arrowheads on the empty graph", 3, "", {0, 1, OP_REMOVE_ARROWHEADS}, false, ""},
    {"y is drawn again while it equals x", 2, "", {1, 1, 1, 0, OP_ADD_UNDIRECTED}, true, "0-1"},
    {"add on an existing edge", 3, "0-1", {1, 0, OP_ADD_BIDIRECTED}, false, "0-1"},
    {"remove undirected seen from y", 2, "0-1", {1, 0, OP_REMOVE_UNDIRECTED}, true, ""},
    {"remove directed named from its tail", 4, "0->2, 1->2, 2->3", {2, 3, OP_REMOVE_DIRECTED},
     true, "0->2, 1->2"},
    {"remove directed named from its head", 4, "0->2, 1->2, 2->3", {3, 2, OP_REMOVE_DIRECTED},
     false, "0->2, 1->2, 2->3"},
    {"remove bidirected named one way", 6, "0->2, 1->2, 3->4, 5->4, 2<->4",
     {4, 2, OP_REMOVE_BIDIRECTED}, true, "0->2, 1->2, 3->4, 5->4"},
    {"remove bidirected named the other way", 6, "0->2, 1->2, 3->4, 5->4, 2<->4",
     {2, 4, OP_REMOVE_BIDIRECTED}, true, "0->2, 1->2, 3->4, 5->4"},
    {"arrowheads at a node with one neighbour", 3, "0-1", {0, 1, OP_ADD_ARROWHEADS}, false,
     "0-1"},
    {"add arrowheads rejected at the second drawn edge", 3, "0->1, 0<->2",
     {0, 1, OP_ADD_ARROWHEADS, 1, 0, 0}, false, "0->1, 0<->2"},
    {"add arrowheads on x -> z and x - w", 4, "0-1, 1->2, 3->2",
     {1, 0, OP_ADD_ARROWHEADS, 1, 1, 0}, true, "0->1, 1<->2, 3->2"},
    {"remove arrowheads from every edge of x", 4, "0->1, 1<->2, 3->2",
     {1, 3, OP_REMOVE_ARROWHEADS, 1, 0, 0}, true, "0-1, 1->2, 3->2"},
    {"remove arrowheads rejected on a tail", 4, "0-1, 1->2, 3->2",
     {1, 2, OP_REMOVE_ARROWHEADS, 0, 0}, false, "0-1, 1->2, 3->2"},
};

TEST(TryTransition, FollowsTheOperatorTable) {
  for (const auto& c : TRANSITION_CASES) {
    GraphMatrix live = graphOf(c.n, c.live);
    ScriptedRandom random(c.draws);
    EXPECT_EQ(tryTransition(live, random), c.accepted) << c.label;
    EXPECT_EQ(edgesOf(live), edgesOf(graphOf(c.n, c.after))) << c.label;
    EXPECT_EQ(random.used(), c.draws.size()) << c.label << ": draws";
  }
}

TEST(TryTransition, TooFewNodesDrawNothing) {
  for (const std::int32_t n : {0, 1}) {
    GraphMatrix live = graphOf(n, "");
    ScriptedRandom random({});
    EXPECT_FALSE(tryTransition(live, random));
    EXPECT_EQ(random.used(), 0u);
  }
}

// Every state of a long walk must keep the pair invariant and the zero diagonal and be
// accepted as an essential graph; a rejected step must leave the state as it was.
TEST(TryTransition, LongWalkKeepsEveryInvariant) {
  for (const std::int32_t n : {2, 4, 6, 9}) {
    nodeCount = n;
    GraphMatrix live;
    CRandSource random(static_cast<std::uint32_t>(1000 + n));
    int acceptedSteps = 0;
    for (int step = 0; step < 6000; ++step) {
      const GraphMatrix before = live;
      const bool accepted = tryTransition(live, random);
      ASSERT_EQ(accepted, live != before) << "n " << n << " step " << step;
      acceptedSteps += accepted ? 1 : 0;
      if (!accepted) continue;
      for (std::int32_t a = 0; a < n; ++a) {
        ASSERT_EQ(live[a][a], EDGE_NONE);
        for (std::int32_t b = 0; b < n; ++b) ASSERT_EQ(live[b][a], partnerCode(live[a][b]));
      }
      ASSERT_TRUE(isEssentialGraph(live)) << "n " << n << " step " << step << ": "
                                          << edgesOf(live);
    }
    EXPECT_GT(acceptedSteps, 100) << n;
  }
}

}  // namespace
}  // namespace mvrcg
