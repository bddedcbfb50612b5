#include "chain/kernel/completion.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "chain/kernel/operators.hpp"
#include "enumeration/equivalence_classes.hpp"
#include "enumeration/graph_index.hpp"
#include "essential/validity.hpp"
#include "graph/mask_graph.hpp"
#include "support/graph_builder.hpp"

namespace mvrcg {
namespace {

using testing::edgesOf;
using testing::graphOf;

// The proposal of operator `number` at x on the neighbours `drawn`, in their order, as
// drawProposal makes it on `live`.
Proposal proposalAt(const GraphMatrix& live, std::int32_t number, std::int32_t x,
                    const std::vector<std::int32_t>& drawn) {
  Proposal proposal;
  proposal.x = x;
  proposal.op = &OPERATORS[static_cast<std::size_t>(number)];
  for (const std::int32_t z : drawn)
    proposal.writes.push_back({z, live[x][z], proposal.op->rewrite(live[x][z])});
  return proposal;
}

struct CompletionCase {
  const char* label;
  std::int32_t n;
  const char* live;
  std::int32_t op;
  std::int32_t x;
  std::vector<std::int32_t> drawn;
  const char* candidate;  // nullptr: rejected
};

// A new collider at x orients the rest of x's undirected component away from it, as far as it
// reaches, in one move; removing the collider frees the component again. Where the change at x
// is an essential graph by itself it is its own candidate; where it implies nothing new (an
// arrowhead without a collider), where no orientation completes it, or where the reverse draw
// would not apply to what it implies, there is none.
const CompletionCase CASES[] = {
    {"a collider in a star orients its third edge",
     4,
     "0-1, 0-2, 0-3",
     OP_ADD_ARROWHEADS_COMPLETED,
     0,
     {1, 2},
     "1->0, 2->0, 0->3"},
    {"and on along the component",
     6,
     "0-1, 0-2, 0-3, 3-4, 4-5",
     OP_ADD_ARROWHEADS_COMPLETED,
     0,
     {2, 1},
     "1->0, 2->0, 0->3, 3->4, 4->5"},
    {"removing the collider frees the component",
     6,
     "1->0, 2->0, 0->3, 3->4, 4->5",
     OP_REMOVE_ARROWHEADS_COMPLETED,
     0,
     {1, 2},
     "0-1, 0-2, 0-3, 3-4, 4-5"},
    {"a change that stands alone is its own candidate",
     3,
     "0-1, 0-2",
     OP_ADD_ARROWHEADS_COMPLETED,
     0,
     {1, 2},
     "1->0, 2->0"},
    {"one arrowhead without a collider implies the graph itself",
     4,
     "0-1, 0-2, 0-3",
     OP_ADD_ARROWHEADS_COMPLETED,
     0,
     {1},
     nullptr},
    {"an arrowhead on a directed edge joins the collider, turned around",
     4,
     "1->0, 2->0, 0->3",
     OP_ADD_ARROWHEADS_COMPLETED,
     0,
     {3},
     "1->0, 2->0, 3->0"},
    {"a change that no orientation completes",
     4,
     "1->0, 0->2, 3->0, 1->2",
     OP_ADD_ARROWHEADS_COMPLETED,
     1,
     {2},
     nullptr},
    {"a completion that drops a drawn arrowhead has no reverse draw",
     4,
     "0->1, 0-2, 0-3, 2->1, 3->1",
     OP_ADD_ARROWHEADS_COMPLETED,
     0,
     {1, 2, 3},
     nullptr},
};

TEST(CompletedCandidate, CarriesACollidersArrowheadsAlongTheComponent) {
  for (const CompletionCase& c : CASES) {
    SCOPED_TRACE(c.label);
    const GraphMatrix live = graphOf(c.n, c.live);
    ASSERT_TRUE(isEssentialGraph(live));
    const std::optional<GraphMatrix> candidate =
        completedCandidate(live, proposalAt(live, c.op, c.x, c.drawn));
    if (c.candidate == nullptr) {
      EXPECT_FALSE(candidate.has_value()) << edgesOf(*candidate);
      continue;
    }
    ASSERT_TRUE(candidate.has_value());
    EXPECT_EQ(edgesOf(*candidate), edgesOf(graphOf(c.n, c.candidate)));
    EXPECT_TRUE(isEssentialGraph(*candidate));
    // The reverse draw leads back.
    const Operator& op = OPERATORS[static_cast<std::size_t>(c.op)];
    const std::optional<GraphMatrix> back =
        completedCandidate(*candidate, proposalAt(*candidate, op.reverse, c.x, c.drawn));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, live);
  }
}

TEST(ChangedPairs, ListsEachDifferingPairOnceFromItsLowerNode) {
  const GraphMatrix before = graphOf(4, "0-1, 1->2, 2<->3");
  const GraphMatrix after = graphOf(4, "0-1, 2->1, 3->2, 0->3");
  const std::vector<PairWrite> pairs = changedPairs(before, after);
  ASSERT_EQ(pairs.size(), 3u);
  EXPECT_EQ(pairs[0].a, 0);
  EXPECT_EQ(pairs[0].b, 3);
  EXPECT_EQ(pairs[0].before, EDGE_NONE);
  EXPECT_EQ(pairs[0].after, EDGE_TO);
  EXPECT_EQ(pairs[1].a, 1);
  EXPECT_EQ(pairs[1].b, 2);
  EXPECT_EQ(pairs[1].after, EDGE_FROM);
  EXPECT_EQ(pairs[2].a, 2);
  EXPECT_EQ(pairs[2].before, EDGE_BIDIRECTED);
  EXPECT_EQ(pairs[2].after, EDGE_FROM);
}

// The test of a few rows passes over no move that has a candidate: over every completed move of
// every essential graph on five nodes, a candidate comes only with a collider made or broken at
// x, and some moves are spared by it.
TEST(ChangesCollidersAt, HoldsForEveryMoveWithACandidate) {
  constexpr std::int32_t n = 5;
  int candidates = 0;
  int spared = 0;
  for (const enumeration::EquivalenceClass& c : enumeration::equivalenceClasses(n, 2)) {
    const GraphMatrix live = enumeration::graphAt(n, c.essentialGraph);
    forEachMove(live, Kernel::Component, [&](const Proposal& proposal) {
      if (!proposal.op->completes) return;
      const bool changes = changesCollidersAt(live, proposal);
      spared += changes ? 0 : 1;
      if (!completedCandidate(live, proposal)) return;
      ++candidates;
      EXPECT_TRUE(changes) << edgesOf(live) << " at " << proposal.x;
    });
  }
  EXPECT_GT(candidates, 1000);
  EXPECT_GT(spared, 1000);
}

// The mask form finds the matrix form's candidate, and its collider test decides alike, for
// every completed move of every essential graph on five nodes: those the plain test takes, those
// without an orientation (with and without a semi-directed cycle through x) and those that
// imply a change elsewhere.
TEST(CompletedCandidate, TheMaskFormFindsTheMatrixFormsCandidate) {
  constexpr std::int32_t n = 5;
  int none = 0;
  int elsewhere = 0;  // candidates that change a pair away from x
  for (const enumeration::EquivalenceClass& c : enumeration::equivalenceClasses(n, 2)) {
    const GraphMatrix live = enumeration::graphAt(n, c.essentialGraph);
    const MaskGraph<1> masks = maskGraphOf<1>(live);
    forEachMove(live, Kernel::Component, [&](const Proposal& proposal) {
      if (!proposal.op->completes) return;
      EXPECT_EQ(changesCollidersAt(masks, proposal), changesCollidersAt(live, proposal))
          << edgesOf(live) << " at " << proposal.x;
      const std::optional<GraphMatrix> expected = completedCandidate(live, proposal);
      const std::optional<MaskGraph<1>> found = completedCandidate(masks, proposal);
      ASSERT_EQ(found.has_value(), expected.has_value()) << edgesOf(live) << " at " << proposal.x;
      if (!expected) {
        ++none;
        return;
      }
      EXPECT_EQ(edgesOf(matrixOf(*found)), edgesOf(*expected));
      const std::vector<PairWrite> pairs = changedPairs(live, *expected);
      EXPECT_EQ(changedPairs(masks, *found).size(), pairs.size());
      if (std::any_of(pairs.begin(), pairs.end(), [&](const PairWrite& pair) {
            return pair.a != proposal.x && pair.b != proposal.x;
          }))
        ++elsewhere;
    });
  }
  EXPECT_GT(none, 1000);
  EXPECT_GT(elsewhere, 1000);
}

}  // namespace
}  // namespace mvrcg
