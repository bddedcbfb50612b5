#include "essential/validity.hpp"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "essential/essential_graph.hpp"
#include "essential/semidirected_cycle.hpp"
#include "graph/sample_file.hpp"
#include "support/graph_builder.hpp"
#include "support/graph_enumeration.hpp"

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

const OrientationCase ORIENTATION_CASES[] = {
    {"nothing to orient", 3, "0->1, 1<->2", "0->1, 1<->2"},
    {"witnesses at both ends", 4, "0-1, 2->1, 3->0", nullptr},
    {"witness at the far end turns the edge", 3, "0-1, 2->1", "1->0, 2->1"},
    {"bidirected witness", 3, "0-1, 2<->1", "1->0, 1<->2"},
    {"arrowhead from an adjacent node is passed over", 3, "0-1, 0-2, 2->1",
     "0->1, 0->2, 2->1"},
    {"undirected triangle", 3, "0-1, 0-2, 1-2", "0->1, 0->2, 1->2"},
    {"own arrowhead serves as witness", 4, "0-1, 1-2, 3->2", nullptr},
    {"chordless 4-cycle", 4, "0-1, 0-2, 1-3, 2-3", nullptr},
};

TEST(OrientGreedily, FollowsTheFixedWalk) {
  for (const auto& c : ORIENTATION_CASES) {
    GraphMatrix working = graphOf(c.n, c.candidate);
    const bool oriented = orientGreedily(working);
    EXPECT_EQ(oriented, c.oriented != nullptr) << c.label;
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
};

TEST(IsEssentialGraph, DecidesTheTableOfCases) {
  for (const auto& c : VALIDITY_CASES) {
    const GraphMatrix candidate = graphOf(c.n, c.candidate);
    EXPECT_EQ(isEssentialGraph(candidate), c.valid) << c.label;
    EXPECT_EQ(candidate, graphOf(c.n, c.candidate)) << c.label << ": candidate changed";
    EXPECT_EQ(isEssentialGraph(candidate), c.valid) << c.label << ": second call differs";
  }
}

TEST(IsEssentialGraph, CycleTestLooksAtTheCandidateNotTheOrientation) {
  // The orientation goes through, so only the cycle test can reject this one.
  GraphMatrix candidate = graphOf(3, "0->1, 1->2, 2-0");
  GraphMatrix working = candidate;
  ASSERT_TRUE(orientGreedily(working));
  EXPECT_TRUE(hasSemidirectedCycle(candidate));
  EXPECT_FALSE(isEssentialGraph(candidate));
}

// The accepted graphs on n nodes must be exactly the essential graphs of the MVR chain graphs
// (directed and bidirected edges, no semi-directed cycle) on n nodes.
std::size_t checkAcceptedSetIsTheEssentialGraphs(std::int32_t n) {
  std::set<std::string> essential;
  testing::forEachGraph(n, testing::CHAIN_GRAPH_CODES, [&](const GraphMatrix& chainGraph) {
    if (hasSemidirectedCycle(chainGraph)) return;
    const GraphMatrix built = essentialGraphOf(chainGraph);
    if (essential.insert(matrixText(built)).second) {
      EXPECT_TRUE(isEssentialGraph(built)) << edgesOf(built) << " of " << edgesOf(chainGraph);
    }
  });
  std::size_t accepted = 0;
  testing::forEachGraph(n, testing::ALL_CODES, [&](const GraphMatrix& graph) {
    const bool valid = isEssentialGraph(graph);
    accepted += valid ? 1 : 0;
    if (valid) {
      EXPECT_TRUE(essential.count(matrixText(graph))) << edgesOf(graph);
    }
  });
  EXPECT_EQ(accepted, essential.size());
  return accepted;
}

TEST(IsEssentialGraph, AcceptsExactlyTheEssentialGraphsOnThreeNodes) {
  const std::size_t accepted = checkAcceptedSetIsTheEssentialGraphs(3);
  RecordProperty("accepted", static_cast<int>(accepted));
  std::cout << "essential graphs on 3 nodes: " << accepted << "\n";
}

TEST(IsEssentialGraph, AcceptsExactlyTheEssentialGraphsOnFourNodes) {
  const std::size_t accepted = checkAcceptedSetIsTheEssentialGraphs(4);
  std::cout << "essential graphs on 4 nodes: " << accepted << "\n";
}

}  // namespace
}  // namespace mvrcg
