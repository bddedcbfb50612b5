#include "essential/fast_validity.hpp"
#include "essential/fast_validity_testing.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "chain/chain.hpp"
#include "chain/operator_table.hpp"
#include "chain/random_source.hpp"
#include "essential/complete_orientation.hpp"
#include "essential/essential_graph.hpp"
#include "essential/semidirected_cycle.hpp"
#include "essential/validity.hpp"
#include "support/graph_builder.hpp"
#include "support/graph_enumeration.hpp"
#include "support/random_graphs.hpp"

namespace mvrcg {
namespace {

using testing::edgesOf;

// Every routine of the mask form, in the width that the graph's node count takes, against the
// matrix routine of the same name.
template <std::size_t W>
::testing::AssertionResult agreesInWidth(const GraphMatrix& graph) {
  const MaskGraph<W> masks = maskGraphOf<W>(graph);
  if (hasSemidirectedCycle(masks) != hasSemidirectedCycle(graph))
    return ::testing::AssertionFailure() << "cycle test on " << edgesOf(graph);
  if (matrixOf(essentialGraphOf(masks)) != essentialGraphOf(graph))
    return ::testing::AssertionFailure() << "essential graph of " << edgesOf(graph);
  GraphMatrix working = copyGraph(graph);
  if (!hasSemidirectedCycle(graph) && hasCompleteOrientation(masks) != orientCompletely(working))
    return ::testing::AssertionFailure() << "complete orientation of " << edgesOf(graph);
  const bool valid = isEssentialGraph(graph);
  if (isEssentialGraph(masks) != valid)
    return ::testing::AssertionFailure() << "validity of " << edgesOf(graph);
  // The construction ends only when no rule adds anything, so a graph equal to its essential
  // graph is closed at every node.
  if (valid && !rulesAddNothingAt(masks, firstNodes<W>(graph.nodes())))
    return ::testing::AssertionFailure() << "closure of " << edgesOf(graph);
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult agreesWithTheReference(const GraphMatrix& graph) {
  return withMaskWidth(graph.nodes(), [&]<std::size_t W>() { return agreesInWidth<W>(graph); });
}

TEST(FastValidity, AgreesOnEveryGraphOfThreeAndFourNodes) {
  for (const std::int32_t n : {3, 4}) {
    int valid = 0;
    testing::forEachGraph(n, testing::ALL_CODES, [&](const GraphMatrix& graph) {
      ASSERT_TRUE(agreesWithTheReference(graph));
      valid += isEssentialGraph(graph) ? 1 : 0;
    });
    EXPECT_GT(valid, 0) << n;
  }
}

// Random graphs of all sizes: sparse ones of every code, and dense ones without undirected
// edges, which get past the orientation more often.
TEST(FastValidity, AgreesOnRandomGraphs) {
  for (std::int32_t n = 5; n <= 130; n += n < 64 ? 3 : 13) {
    CRandSource random(static_cast<std::uint32_t>(100 + n));
    for (int g = 0; g < 40; ++g) {
      const double density = g % 2 == 0 ? 2.0 / n : 0.3;
      const std::vector<std::int32_t> codes =
          g % 4 < 2 ? testing::EDGE_CODES : std::vector<std::int32_t>{EDGE_TO, EDGE_FROM, EDGE_BIDIRECTED};
      ASSERT_TRUE(agreesWithTheReference(testing::randomGraph(n, density, codes, random))) << n;
    }
  }
}

// The local form of the test, given how the candidate was made from a valid live graph, must
// agree with the reference, and when it accepts, the trace that it built by following the live
// graph's must be the one built from scratch.
template <std::size_t W>
void expectLocalTestAgreesInWidth(const GraphMatrix& live, const GraphMatrix& candidate,
                                  const LocalChange<W>& change) {
  const MaskGraph<W> liveMasks = maskGraphOf<W>(live);
  const MaskGraph<W> candidateMasks = maskGraphOf<W>(candidate);
  const EssentialGraphTrace<W> liveTrace = essentialGraphTraceOf(liveMasks);
  EssentialGraphTrace<W> candidateTrace(live.nodes());
  ValidityWorkspace<W> workspace(live.nodes());
  const bool valid = isEssentialGraph(candidate);
  ASSERT_EQ(isEssentialGraphAfter(candidateMasks, change, liveTrace, candidateTrace, workspace), valid)
      << edgesOf(live) << " changed to " << edgesOf(candidate);
  if (valid) {
    ASSERT_EQ(candidateTrace, essentialGraphTraceOf(candidateMasks))
        << edgesOf(live) << " changed to " << edgesOf(candidate);
  }
  ASSERT_EQ(workspace.rebuild.differingPairs, NodeSets<W>(static_cast<std::size_t>(live.nodes())))
      << "the differing pairs are left empty";
}

// The pairs [centre][b] that differ between the two graphs, as the proposal reports them.
template <std::size_t W>
LocalChange<W> changeBetween(const GraphMatrix& live, const GraphMatrix& candidate, std::int32_t centre) {
  LocalChange<W> change(centre);
  for (std::int32_t b = 0; b < live.nodes(); ++b)
    if (live[centre][b] != candidate[centre][b]) change.add(b, live[centre][b], candidate[centre][b]);
  return change;
}

void expectLocalTestAgrees(const GraphMatrix& live, const GraphMatrix& candidate, std::int32_t centre) {
  withMaskWidth(live.nodes(), [&]<std::size_t W>() {
    expectLocalTestAgreesInWidth<W>(live, candidate, changeBetween<W>(live, candidate, centre));
  });
}

// Every valid graph of 3 and 4 nodes as the live graph, with every change that a proposal
// can make: one pair set to any other code, or the arrowhead at a node added to or taken from
// any set of its edges that allows it.
TEST(FastValidity, AgreesOnEveryLocalChangeOfSmallValidGraphs) {
  for (const std::int32_t n : {3, 4}) {
    std::vector<GraphMatrix> valid;
    testing::forEachGraph(n, testing::ALL_CODES, [&](const GraphMatrix& graph) {
      if (isEssentialGraph(graph)) valid.push_back(graph);
    });
    for (const GraphMatrix& live : valid) {
      for (std::int32_t a = 0; a < n; ++a) {
        for (std::int32_t b = 0; b < n; ++b) {
          for (const std::int32_t code : testing::ALL_CODES) {
            if (a == b || code == live[a][b]) continue;
            GraphMatrix candidate = copyGraph(live);
            setEdge(candidate, a, b, code);
            expectLocalTestAgrees(live, candidate, a);
            if (HasFailure()) return;
          }
        }
        for (const std::int32_t op : {OP_ADD_ARROWHEADS, OP_REMOVE_ARROWHEADS}) {
          for (std::uint32_t drawn = 1; drawn < (1u << n); ++drawn) {
            if (((drawn >> a) & 1) != 0) continue;
            GraphMatrix candidate = copyGraph(live);
            bool allowed = true;
            for (std::int32_t z = 0; z < n && allowed; ++z) {
              if (((drawn >> z) & 1) == 0) continue;
              const std::int32_t marked = markedCode(op, live[a][z]);
              allowed = live[a][z] != EDGE_NONE && marked != EDGE_NONE;
              if (allowed) setEdge(candidate, a, z, marked);
            }
            if (!allowed) continue;
            expectLocalTestAgrees(live, candidate, a);
            if (HasFailure()) return;
          }
        }
      }
    }
    EXPECT_GT(valid.size(), 10u) << n;
  }
}

// One pair a - b set to another code, as operators 0 to 5 do; returns a, the changed pair's
// first end.
std::int32_t changeOnePair(GraphMatrix& graph, CRandSource& random) {
  const std::int32_t a = random.below(graph.nodes());
  std::int32_t b = random.below(graph.nodes());
  while (b == a) b = random.below(graph.nodes());
  std::int32_t code = graph[a][b];
  while (code == graph[a][b]) code = testing::ALL_CODES[static_cast<std::size_t>(random.below(5))];
  setEdge(graph, a, b, code);
  return a;
}

// The arrowhead at x added to (or taken from, by `op`) every edge of x that allows it, leaving
// out a third of them at random, as operators 6 and 7 do with the edges they draw.
void markArrowheads(GraphMatrix& graph, std::int32_t x, std::int32_t op, CRandSource& random) {
  for (std::int32_t z = 0; z < graph.nodes(); ++z) {
    const std::int32_t marked = markedCode(op, graph[x][z]);
    if (graph[x][z] == EDGE_NONE || marked == EDGE_NONE || random.below(3) == 0) continue;
    setEdge(graph, x, z, marked);
  }
}

// Chain states are valid; with one random change they lie next to the valid graphs, where the
// tests decide late.
TEST(FastValidity, AgreesNextToChainStates) {
  for (const std::int32_t n : {5, 7, 10, 14, 20, 27, 40, 64, 65, 100}) {
    CRandSource random(static_cast<std::uint32_t>(n));
    for (const GraphMatrix& live : testing::chainStates(n, static_cast<std::uint32_t>(7 * n), 12, 3000)) {
      ASSERT_TRUE(agreesWithTheReference(live));
      for (int change = 0; change < 30; ++change) {
        GraphMatrix candidate = copyGraph(live);
        const std::int32_t a = changeOnePair(candidate, random);
        ASSERT_TRUE(agreesWithTheReference(candidate));
        expectLocalTestAgrees(live, candidate, a);
      }
      for (std::int32_t x = 0; x < n; ++x) {
        for (const std::int32_t op : {OP_ADD_ARROWHEADS, OP_REMOVE_ARROWHEADS}) {
          GraphMatrix candidate = copyGraph(live);
          markArrowheads(candidate, x, op, random);
          if (candidate == live) continue;
          ASSERT_TRUE(agreesWithTheReference(candidate));
          expectLocalTestAgrees(live, candidate, x);
        }
      }
    }
  }
}

// A chain's workspace keeps what it learnt of the live graph from one call to the next (the
// order in which its components' blocks were eliminated). Along a walk from a steady chain
// state that takes every candidate found valid as the new live graph, the local test with one
// workspace and the two traces must keep agreeing with the reference.
TEST(FastValidity, AgreesAlongAWalkWithOneWorkspace) {
  for (const std::int32_t n : {12, 40, 100}) {
    Chain chain(n);
    CRandSource random(static_cast<std::uint32_t>(n));
    for (int step = 0; step < 20 * n * n; ++step) chain.step(random);
    GraphMatrix live = chain.graph();
    ASSERT_TRUE(isEssentialGraph(live)) << n;
    withMaskWidth(n, [&]<std::size_t W>() {
      EssentialGraphTrace<W> traces[2] = {essentialGraphTraceOf(maskGraphOf<W>(live)), EssentialGraphTrace<W>(n)};
      std::size_t liveTrace = 0;
      ValidityWorkspace<W> workspace(n);
      int accepted = 0;
      for (int step = 0; step < 3000; ++step) {
        GraphMatrix candidate = copyGraph(live);
        std::int32_t centre = 0;
        if (random.below(2) == 0) {
          centre = changeOnePair(candidate, random);
        } else {
          centre = random.below(n);
          markArrowheads(candidate, centre, random.below(2) == 0 ? OP_ADD_ARROWHEADS : OP_REMOVE_ARROWHEADS, random);
        }
        if (candidate == live) continue;
        const bool valid = isEssentialGraph(candidate);
        ASSERT_EQ(isEssentialGraphAfter(maskGraphOf<W>(candidate), changeBetween<W>(live, candidate, centre),
                                   traces[liveTrace], traces[1 - liveTrace], workspace),
                  valid)
            << "n " << n << " step " << step << ": " << edgesOf(live) << " changed to " << edgesOf(candidate);
        if (!valid) continue;
        live = std::move(candidate);
        liveTrace = 1 - liveTrace;
        ++accepted;
      }
      EXPECT_GT(accepted, 30) << n;
    });
  }
}

TEST(FastValidity, TraceOfTheEmptyGraphIsEmpty) {
  for (const std::int32_t n : {0, 1, 5, 64, 65, 200}) {
    withMaskWidth(n, [&]<std::size_t W>() {
      EXPECT_EQ(essentialGraphTraceOf(MaskGraph<W>(n)), EssentialGraphTrace<W>(n)) << n;
    });
  }
}

}  // namespace
}  // namespace mvrcg
