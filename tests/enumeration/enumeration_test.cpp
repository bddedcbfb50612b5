/*
 * Tests the base of the enumeration from the bottom up: the numbering of graphs, the chordality of
 * skeletons, the list of equivalence classes and the listing of one class's members. Small cases
 * are compared with answers found another way, by hand, from known counts or by walking through
 * every chain graph. The index carries the comparisons between classes, members and graphs, so the
 * later tests rely on what the first two establish about it.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <stdexcept>

#include "enumeration/chordality.hpp"
#include "enumeration/equivalence_classes.hpp"
#include "enumeration/graph_index.hpp"
#include "essential/essential_graph.hpp"
#include "support/graph_builder.hpp"
#include "support/graph_enumeration.hpp"

namespace mvrcg::enumeration {
namespace {

using testing::graphOf;

// Each of the three pairs takes one of five codes, so there are 5^3 = 125 graphs. The round trip
// through indexOf checks the two conversions against each other, and the set of edge texts shows
// that no graph comes up under two indices.
TEST(GraphIndex, WalksThroughEveryGraphOnce) {
  std::set<std::string> seen;
  for (GraphIndex i = 0; i < graphCount(3); ++i) {
    const GraphMatrix graph = graphAt(3, i);
    EXPECT_EQ(indexOf(graph), i);
    seen.insert(testing::edgesOf(graph));
  }
  EXPECT_EQ(seen.size(), 125u);
}

TEST(GraphIndex, CountsPairsAsDigitsFirstPairLowest) {
  // Pairs of three nodes in digit order: 0-1, 0-2, 1-2.
  EXPECT_EQ(indexOf(graphOf(3, "0->1")), 1u);
  // The pair 0-2 is the second digit, of weight 5, and an arrow towards its first node has the
  // value 2, which gives 10.
  EXPECT_EQ(indexOf(graphOf(3, "0<-2")), 2u * 5);
  // Bidirected is 4 in the lowest digit and undirected is 3 in the digit of weight 25: 4 + 75 =
  // 79.
  EXPECT_EQ(indexOf(graphOf(3, "0<->1, 1-2")), 4u + 3u * 25);
  // Bits 0 and 2 select the pairs 0-1 and 1-2, so a skeleton's bits must follow the same pair
  // order as the digits: 3 + 75 = 78.
  EXPECT_EQ(undirectedGraphIndex(3, 0b101), indexOf(graphOf(3, "0-1, 1-2")));
}

// The skeleton of a graph as a bit set over pairsOf(graph.nodes()).
std::uint64_t skeletonOf(const GraphMatrix& graph) {
  std::uint64_t skeleton = 0;
  const std::vector<NodePair> pairs = pairsOf(graph.nodes());
  // Any kind of edge sets the bit, so marks are dropped. The one is widened before the shift
  // because an int could not hold the bits of the higher pairs of larger graphs.
  for (std::size_t p = 0; p < pairs.size(); ++p)
    if (graph[pairs[p].a][pairs[p].b] != EDGE_NONE) skeleton |= std::uint64_t{1} << p;
  return skeleton;
}

TEST(Chordality, FollowsTheDefinition) {
  const struct {
    const char* label;
    std::int32_t n;
    const char* edges;
    bool chordal;
  } cases[] = {
      {"no edges", 4, "", true},
      {"triangle", 3, "0-1, 0-2, 1-2", true},
      {"4-cycle", 4, "0-1, 1-3, 3-2, 2-0", false},
      {"4-cycle with a chord", 4, "0-1, 1-3, 3-2, 2-0, 0-3", true},
      {"complete on four nodes", 4, "0-1, 0-2, 0-3, 1-2, 1-3, 2-3", true},
      {"4-cycle beside a fifth node", 5, "0-1, 1-2, 2-3, 3-0, 4-0", false},
      {"5-cycle", 5, "0-1, 1-2, 2-3, 3-4, 4-0", false},
      {"5-cycle made chordal", 5, "0-1, 1-2, 2-3, 3-4, 4-0, 0-2, 0-3", true},
      {"two triangles sharing a node", 5, "0-1, 0-2, 1-2, 2-3, 2-4, 3-4", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isChordal(c.n, skeletonOf(graphOf(c.n, c.edges))), c.chordal) << c.label;
  }
}

TEST(Chordality, CountsTheLabelledChordalGraphs) {
  // The numbers of labelled chordal graphs on 0 to 5 nodes.
  const std::uint64_t known[] = {1, 1, 2, 8, 61, 822};
  for (std::int32_t n = 0; n <= 5; ++n) {
    std::uint64_t chordal = 0;
    // Runs through every subset of the pairs. With no pairs, for n of 0 or 1, it still tests the
    // one empty skeleton. On four nodes there are 2^6 = 64 skeletons, and the three 4-cycles are
    // the ones that are not chordal, which leaves 61.
    for (std::uint64_t s = 0; s < (std::uint64_t{1} << pairCount(n)); ++s)
      chordal += isChordal(n, s) ? 1 : 0;
    EXPECT_EQ(chordal, known[n]) << n << " nodes";
  }
}

TEST(EquivalenceClasses, CoverEveryChainGraphOnce) {
  for (std::int32_t n = 0; n <= 4; ++n) {
    std::uint64_t chainGraphs = 0;
    testing::forEachChainGraph(n, [&](const GraphMatrix&) { ++chainGraphs; });
    const std::vector<EquivalenceClass> classes = equivalenceClasses(n, 3);
    std::uint64_t members = 0;
    for (std::size_t c = 0; c < classes.size(); ++c) {
      members += classes[c].memberCount;
      // Strictly rising indices rule out a class listed twice, which the sum of the member counts
      // alone could hide if another class were left out.
      if (c > 0) {
        EXPECT_LT(classes[c - 1].essentialGraph, classes[c].essentialGraph);
      }
    }
    EXPECT_EQ(members, chainGraphs) << n << " nodes";
  }
}

TEST(EquivalenceClasses, OnThreeNodesAreTheSkeletonsWithTheirColliders) {
  // One class for the empty graph, each single edge and the triangle; two for each of the three
  // paths a - c - b, with and without the collider at c: 11.
  const std::vector<EquivalenceClass> classes = equivalenceClasses(3, 1);
  EXPECT_EQ(classes.size(), 11u);
  EXPECT_TRUE(isEssentialGraphAmong(classes, indexOf(graphOf(3, "0->2, 1->2"))));
  EXPECT_TRUE(isEssentialGraphAmong(classes, indexOf(graphOf(3, "0-2, 1-2"))));
  EXPECT_TRUE(isEssentialGraphAmong(classes, indexOf(graphOf(3, "0-1, 0-2, 1-2"))));
  // Both graphs belong to a listed class without being its essential graph: the collider stands
  // there with two directed arms, and the single edge stands there undirected.
  EXPECT_FALSE(isEssentialGraphAmong(classes, indexOf(graphOf(3, "0<->2, 1->2"))));
  EXPECT_FALSE(isEssentialGraphAmong(classes, indexOf(graphOf(3, "0->1"))));
}

TEST(EquivalenceClasses, DoNotDependOnTheNumberOfThreads) {
  const std::vector<EquivalenceClass> one = equivalenceClasses(4, 1);
  const std::vector<EquivalenceClass> four = equivalenceClasses(4, 4);
  // Stops here on different sizes, since the loop indexes both lists by the same position.
  // Comparing position by position also requires the same order of classes.
  ASSERT_EQ(one.size(), four.size());
  for (std::size_t c = 0; c < one.size(); ++c) {
    EXPECT_EQ(one[c].essentialGraph, four[c].essentialGraph);
    EXPECT_EQ(one[c].memberCount, four[c].memberCount);
  }
}

// Every chain graph on up to four nodes, grouped by the essential graph that the essential layer
// builds for it, is listed exactly once as a member of that essential graph's class.
TEST(ClassMembers, AreTheChainGraphsWithThatEssentialGraph) {
  for (std::int32_t n = 0; n <= 4; ++n) {
    std::map<GraphIndex, std::set<GraphIndex>> byEssentialGraph;
    testing::forEachChainGraph(n, [&](const GraphMatrix& graph) {
      byEssentialGraph[indexOf(essentialGraphOf(graph))].insert(indexOf(graph));
    });
    for (const auto& [essential, chainGraphs] : byEssentialGraph) {
      std::set<GraphIndex> listed;
      const auto count = forEachClassMember(graphAt(n, essential), [&](const GraphMatrix& member) {
        // The set would swallow a repeated member, so the result of the insertion is checked here
        // and not left to the comparison of sets below.
        EXPECT_TRUE(listed.insert(indexOf(member)).second) << "listed twice";
      });
      // An empty result would mean that the graph was not taken for an essential graph; the count
      // is read only after this check.
      ASSERT_TRUE(count.has_value()) << testing::edgesOf(graphAt(n, essential));
      EXPECT_EQ(*count, chainGraphs.size());
      EXPECT_EQ(classMemberCount(graphAt(n, essential)), count);
      EXPECT_EQ(listed, chainGraphs) << testing::edgesOf(graphAt(n, essential));
    }
  }
}

TEST(ClassMembers, AreNoneForAGraphThatIsNoEssentialGraph) {
  const struct {
    const char* label;
    std::int32_t n;
    const char* edges;
  } cases[] = {
      {"a lone directed edge is reversible", 3, "0->1"},
      {"a collider with a bidirected arm", 3, "0<->2, 1->2"},
      {"a collider drawn undirected", 3, "0-2, 1-2, 0->1"},
      {"a directed cycle", 3, "0->1, 1->2, 2->0"},
  };
  for (const auto& c : cases) {
    bool visited = false;
    // The answer is an empty optional, not a count of zero, and the visitor must not have run, so
    // a caller never acts on members of a class that does not exist.
    EXPECT_EQ(
        forEachClassMember(graphOf(c.n, c.edges), [&](const GraphMatrix&) { visited = true; }),
        std::nullopt)
        << c.label;
    EXPECT_FALSE(visited) << c.label;
  }
}

TEST(ClassMembers, ListsLargerSparseGraphsAndStopsBeyondTheBound) {
  // A collider on 10 nodes beside an undirected path. Each arm of the collider at 2 is directed
  // or bidirected (4 ways); the path 3 - 4 - 5 has no collider, so its members orient it
  // 3 -> 4 -> 5, 3 <- 4 <- 5, 3 <- 4 -> 5, 3 <- 4 <-> 5 or 3 <-> 4 -> 5: 20 members.
  const GraphMatrix graph = graphOf(10, "0->2, 1->2, 3-4, 4-5");
  // The two parts are independent, so their counts multiply: 4 * 5 = 20.
  EXPECT_EQ(classMemberCount(graph), 20u);
  EXPECT_EQ(memberListingProblem(graph), std::nullopt);
  std::string complete;
  // Joins each pair of seven nodes, 7 * 6 / 2 = 21 edges, which is over the bound of 15.
  for (std::int32_t a = 0; a < 7; ++a)
    for (std::int32_t b = a + 1; b < 7; ++b)
      complete += (complete.empty() ? "" : ", ") + std::to_string(a) + "-" + std::to_string(b);
  const GraphMatrix tooMany = graphOf(7, complete);
  EXPECT_EQ(memberListingProblem(tooMany),
            problemOf(ProblemKind::Argument,
                      "the members of a class are listed for graphs of at most 15 edges (3^15 "
                      "orientations to try), not 21"));
  // Too many edges is an error and throws, unlike a graph that is no essential graph, which gives
  // an empty result.
  EXPECT_THROW(classMemberCount(tooMany), std::invalid_argument);
  // A graph of 33 nodes is refused as well; here any reported problem will do, whatever its text.
  EXPECT_TRUE(memberListingProblem(GraphMatrix(33)).has_value());
}

}  // namespace
}  // namespace mvrcg::enumeration
