/*
 * Checks orientCompletely, which turns undirected edges into directed ones in place and reports
 * whether it could, against an exhaustive search. isValidOrientation states what a correct result
 * is, and hasValidOrientation applies it to every way of directing the undirected edges. The
 * expected answer thus comes from the definition, while the orientation returned may be any valid
 * one. The comparison runs over a table of named cases, all graphs of four nodes and all
 * undirected graphs of five.
 */
#include "essential/complete_orientation.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "enumeration/graph_index.hpp"
#include "essential/semidirected_cycle.hpp"
#include "support/graph_builder.hpp"

namespace mvrcg {
namespace {

using testing::edgesOf;
using testing::graphOf;

// Whether `oriented` orients every undirected edge of `candidate`, keeps all its other edges,
// gives no node arrowheads from two non-adjacent nodes that it did not have already, and has no
// semi-directed cycle.
::testing::AssertionResult isValidOrientation(const GraphMatrix& candidate,
                                              const GraphMatrix& oriented) {
  const std::int32_t n = candidate.nodes();
  for (std::int32_t a = 0; a < n; ++a) {
    for (std::int32_t b = 0; b < n; ++b) {
      const std::int32_t before = candidate[a][b];
      const std::int32_t after = oriented[a][b];
      // An undirected edge must end up directed one way or the other; turning it bidirected or
      // dropping it fails. Any other code, including no edge, must be unchanged.
      const bool kept =
          before == EDGE_UNDIRECTED ? (after == EDGE_TO || after == EDGE_FROM) : after == before;
      if (!kept) return ::testing::AssertionFailure() << "pair " << a << "," << b << " changed";
    }
  }
  for (std::int32_t c = 0; c < n; ++c) {
    for (std::int32_t a = 0; a < n; ++a) {
      for (std::int32_t b = a + 1; b < n; ++b) {
        // Adjacent a and b shield the collider at c, so only non-adjacent pairs count.
        if (oriented[a][b] != EDGE_NONE || a == c || b == c) continue;
        const bool collider =
            hasArrowheadAtRowNode(oriented[c][a]) && hasArrowheadAtRowNode(oriented[c][b]);
        // Colliders that the candidate brings along are allowed: 0->2, 1->2 passes although 0 and
        // 1 are not adjacent.
        const bool old =
            hasArrowheadAtRowNode(candidate[c][a]) && hasArrowheadAtRowNode(candidate[c][b]);
        if (collider && !old)
          return ::testing::AssertionFailure() << "new collider " << a << "," << c << "," << b;
      }
    }
  }
  if (hasSemidirectedCycle(oriented)) return ::testing::AssertionFailure() << "cycle";
  return ::testing::AssertionSuccess();
}

// By trying every orientation of the undirected edges.
bool hasValidOrientation(const GraphMatrix& candidate) {
  std::vector<std::pair<std::int32_t, std::int32_t>> undirected;
  for (std::int32_t a = 0; a < candidate.nodes(); ++a)
    for (std::int32_t b = a + 1; b < candidate.nodes(); ++b)
      if (candidate[a][b] == EDGE_UNDIRECTED) undirected.emplace_back(a, b);
  // Bit e of `ways` directs edge e. For 0-1, 1-2 the value 0 gives 2->1->0, which is valid, while
  // 1 gives 0->1<-2, a new collider. Without undirected edges the loop runs once and tests the
  // candidate itself, which fails if it has a semi-directed cycle. The shift needs fewer than 32
  // edges; five nodes have at most 10.
  for (std::uint32_t ways = 0; ways < (1u << undirected.size()); ++ways) {
    GraphMatrix oriented = copyGraph(candidate);
    for (std::size_t e = 0; e < undirected.size(); ++e)
      setEdge(oriented, undirected[e].first, undirected[e].second,
              ((ways >> e) & 1) != 0 ? EDGE_TO : EDGE_FROM);
    if (isValidOrientation(candidate, oriented)) return true;
  }
  return false;
}

// `orientable` is the answer expected from both the exhaustive search and orientCompletely.
struct CompleteCase {
  const char* label;
  std::int32_t n;
  const char* candidate;
  bool orientable;
};

// In "witnesses at both ends", 0->1 would meet 2->1 at node 1 and 1->0 would meet 3->0 at node 0.
// Each makes a new unshielded collider, so neither direction works. In "arrowhead that the greedy
// walk made itself", 3->2 forces 2->1, and that new arrowhead at 1 in turn forces 1->0.
const CompleteCase COMPLETE_CASES[] = {
    {"nothing to orient", 3, "0->1, 1<->2", true},
    {"the candidate's own collider is kept", 4, "0->2, 1->2, 2-3", true},
    {"chordal graph at which the greedy walk gets stuck", 5, "0-1, 0-2, 0-3, 0-4, 1-4, 2-3, 3-4",
     true},
    {"its mirror", 5, "0-1, 0-2, 0-3, 0-4, 1-3, 2-4, 3-4", true},
    {"arrowhead that the greedy walk made itself", 4, "0-1, 1-2, 3->2", true},
    {"arrowheads from one bidirected block are shielded", 3, "0<->1, 0-2, 1-2", true},
    {"witnesses at both ends", 4, "0-1, 2->1, 3->0", false},
    {"chordless 4-cycle: only its directed cycles make no collider", 4, "0-1, 0-2, 1-3, 2-3",
     false},
    {"chordless 5-cycle", 5, "0-1, 1-2, 2-3, 3-4, 4-0", false},
    {"undirected edge inside a bidirected block", 3, "0-1, 0<->2, 1<->2", false},
    {"two blocks that the colliders join both ways", 4, "0-1, 0-2, 0<->3, 1<->2, 1-3", false},
    {"directed edge inside a bidirected block", 4, "0<->1, 1<->2, 0->2, 2-3", false},
    {"directed cycle of the candidate", 4, "0->1, 1->2, 2->0, 0-3", false},
};

TEST(OrientCompletely, DecidesTheTableOfCases) {
  for (const auto& c : COMPLETE_CASES) {
    const GraphMatrix candidate = graphOf(c.n, c.candidate);
    // The table is checked against the search first, so that a wrong entry is not reported as an
    // error of orientCompletely.
    ASSERT_EQ(hasValidOrientation(candidate), c.orientable) << c.label << ": table is wrong";
    GraphMatrix working = copyGraph(candidate);
    EXPECT_EQ(orientCompletely(working), c.orientable) << c.label;
    // After a refusal the working copy is not looked at, so these tests promise nothing about its
    // contents.
    if (c.orientable) {
      EXPECT_TRUE(isValidOrientation(candidate, working)) << c.label << ": " << edgesOf(working);
    }
  }
}

// Against trying every orientation, on the graphs of the given indices.
void expectSameAsEveryOrientationTried(std::int32_t n,
                                       const std::vector<enumeration::GraphIndex>& graphs) {
  for (const enumeration::GraphIndex index : graphs) {
    const GraphMatrix candidate = enumeration::graphAt(n, index);
    GraphMatrix working = copyGraph(candidate);
    const bool oriented = orientCompletely(working);
    // Compared before the orientation is checked, since a valid result exists only when both agree
    // on true. A failed ASSERT leaves this helper at the first differing graph.
    ASSERT_EQ(oriented, hasValidOrientation(candidate)) << edgesOf(candidate);
    if (oriented) {
      ASSERT_TRUE(isValidOrientation(candidate, working)) << edgesOf(candidate);
    }
  }
}

TEST(OrientCompletely, AgreesWithTryingEveryOrientationOnFourNodes) {
  // Six pairs with 5 codes each make 5^6 = 15625 graphs, including candidates that already contain
  // a cycle.
  std::vector<enumeration::GraphIndex> all(enumeration::graphCount(4));
  for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
  expectSameAsEveryOrientationTried(4, all);
}

TEST(OrientCompletely, AgreesWithTryingEveryOrientationOnUndirectedGraphsOfFiveNodes) {
  std::vector<enumeration::GraphIndex> undirected;
  // Undirected edges alone keep this to 2^10 = 1024 graphs, where all five codes would give 5^10,
  // nearly ten million.
  for (std::uint64_t s = 0; s < (std::uint64_t{1} << enumeration::pairCount(5)); ++s)
    undirected.push_back(enumeration::undirectedGraphIndex(5, s));
  expectSameAsEveryOrientationTried(5, undirected);
}

}  // namespace
}  // namespace mvrcg
