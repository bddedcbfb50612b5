/*
 * Tests how a candidate graph is oriented and judged essential. orientGreedily turns undirected
 * edges in place and reports whether it got through; isEssentialGraph must accept exactly the
 * candidates the tables mark as valid and leave them unchanged. The last tests separate the parts
 * of that decision: a candidate can fail on a semi-directed cycle although its orientation
 * succeeds, and can be essential although the greedy walk gets stuck.
 */
#include "essential/validity.hpp"

#include <gtest/gtest.h>

#include "essential/complete_orientation.hpp"
#include "essential/essential_graph.hpp"
#include "essential/semidirected_cycle.hpp"
#include "support/graph_builder.hpp"

namespace mvrcg {
namespace {

using testing::edgesOf;
using testing::graphOf;

struct OrientationCase {
  const char* label;
  std::int32_t n;
  const char* candidate;
  const char* oriented;  // nullptr: the walk reaches a dead end
};

// With 0-1, 2->1 the arrowhead at 1 comes from a node not adjacent to 0, so the edge becomes 1->0.
// Adding 3->0 puts such an arrowhead at both ends, which leaves no direction for 0-1, hence the
// null result.
const OrientationCase ORIENTATION_CASES[] = {
    {"nothing to orient", 3, "0->1, 1<->2", "0->1, 1<->2"},
    {"witnesses at both ends", 4, "0-1, 2->1, 3->0", nullptr},
    {"witness at the far end turns the edge", 3, "0-1, 2->1", "1->0, 2->1"},
    {"bidirected witness", 3, "0-1, 2<->1", "1->0, 1<->2"},
    {"arrowhead from an adjacent node is passed over", 3, "0-1, 0-2, 2->1", "0->1, 0->2, 2->1"},
    {"undirected triangle", 3, "0-1, 0-2, 1-2", "0->1, 0->2, 1->2"},
    {"own arrowhead serves as witness", 4, "0-1, 1-2, 3->2", nullptr},
    {"chordless 4-cycle", 4, "0-1, 0-2, 1-3, 2-3", nullptr},
};

TEST(OrientGreedily, FollowsTheFixedWalk) {
  for (const auto& c : ORIENTATION_CASES) {
    GraphMatrix working = graphOf(c.n, c.candidate);
    const bool oriented = orientGreedily(working);
    EXPECT_EQ(oriented, c.oriented != nullptr) << c.label;
    // The expected text is null for a dead end, so graphOf may be called on it only when the case
    // names a result.
    if (c.oriented != nullptr && oriented) {
      EXPECT_EQ(edgesOf(working), edgesOf(graphOf(c.n, c.oriented))) << c.label;
    }
  }
}

struct ValidityCase {
  const char* label;
  std::int32_t n;
  const char* candidate;
  bool valid;
};

// The candidate 0-1, 2->1 is oriented to 2->1->0. That path has no collider, so its essential
// graph keeps no arrowhead and differs from the candidate, which makes the row false.
const ValidityCase VALIDITY_CASES[] = {
    {"no nodes", 0, "", true},
    {"one node", 1, "", true},
    {"no edges", 5, "", true},
    {"one undirected edge", 2, "0-1", true},
    {"one directed edge is not essential", 2, "0->1", false},
    {"one bidirected edge is not essential", 2, "0<->1", false},
    {"unshielded collider", 3, "0->2, 1->2", true},
    {"collider with a bidirected edge differs in one cell", 3, "0<->2, 1->2", false},
    {"oriented edge then fails the comparison", 3, "0-1, 2->1", false},
    {"dead end of the orientation", 4, "0-1, 2->1, 3->0", false},
    {"rule A orientation", 4, "0->2, 1->2, 2->3", true},
    {"rule A edge left undirected", 4, "0->2, 1->2, 2-3", false},
    {"bidirected edge between collider middles", 4, "2->0, 0<->1, 3->1", true},
    {"semi-directed cycle", 3, "0->1, 1->2, 2-0", false},
    {"undirected triangle", 3, "0-1, 0-2, 1-2", true},
    {"chordless 4-cycle", 4, "0-1, 0-2, 1-3, 2-3", false},
    {"chordless 5-cycle", 5, "0-1, 1-2, 2-3, 3-4, 4-0", false},
    {"greedy dead end with an orientation, which then fails the comparison", 4, "0-1, 1-2, 3->2",
     false},
};

// Essential graphs at which the greedy walk gets stuck: the smallest ones, all undirected and
// chordal, and the same shape beside a collider.
const struct {
  const char* label;
  std::int32_t n;
  const char* graph;
} STUCK_ESSENTIAL_GRAPHS[] = {
    {"chordal graph", 5, "0-1, 0-2, 0-3, 0-4, 1-4, 2-3, 3-4"},
    {"its mirror", 5, "0-1, 0-2, 0-3, 0-4, 1-3, 2-4, 3-4"},
    {"beside a collider", 6, "0-1, 0-2, 0-3, 0-4, 1-4, 1->5, 2-3, 2->5, 3-4"},
    {"relabelled, beside a collider", 6, "0-1, 0-2, 0-3, 0-5, 1->4, 1-5, 2-3, 2->4, 3-5"},
};

TEST(IsEssentialGraph, DecidesTheTableOfCases) {
  for (const auto& c : VALIDITY_CASES) {
    const GraphMatrix candidate = graphOf(c.n, c.candidate);
    EXPECT_EQ(isEssentialGraph(candidate), c.valid) << c.label;
    EXPECT_EQ(candidate, graphOf(c.n, c.candidate)) << c.label << ": candidate changed";
    // The second call on the same matrix shows that the answer does not depend on anything left
    // over from the first.
    EXPECT_EQ(isEssentialGraph(candidate), c.valid) << c.label << ": second call differs";
  }
}

TEST(IsEssentialGraph, CycleTestLooksAtTheCandidateNotTheOrientation) {
  // The orientation goes through, so only the cycle test can reject this one.
  GraphMatrix candidate = graphOf(3, "0->1, 1->2, 2-0");
  // orientGreedily writes into its argument, so it gets a copy and the candidate keeps its
  // undirected edge 2-0 for the checks below.
  GraphMatrix working = candidate;
  ASSERT_TRUE(orientGreedily(working));
  EXPECT_TRUE(hasSemidirectedCycle(candidate));
  EXPECT_FALSE(isEssentialGraph(candidate));
}

// A greedy dead end must not be taken as proof that a candidate is invalid. For these graphs the
// walk fails, yet orientCompletely finds an orientation whose essential graph is the candidate
// itself.
TEST(IsEssentialGraph, AcceptsEssentialGraphsAtWhichTheGreedyWalkGetsStuck) {
  for (const auto& c : STUCK_ESSENTIAL_GRAPHS) {
    const GraphMatrix candidate = graphOf(c.n, c.graph);
    GraphMatrix greedy = copyGraph(candidate);
    EXPECT_FALSE(orientGreedily(greedy)) << c.label;
    // A second fresh copy keeps whatever the failed walk wrote away from orientCompletely.
    GraphMatrix complete = copyGraph(candidate);
    ASSERT_TRUE(orientCompletely(complete)) << c.label;
    EXPECT_EQ(edgesOf(essentialGraphOf(complete)), edgesOf(candidate)) << c.label;
    EXPECT_TRUE(isEssentialGraph(candidate)) << c.label;
  }
}

}  // namespace
}  // namespace mvrcg
