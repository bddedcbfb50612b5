#include "essential/fast_validity.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "chain/chain.hpp"
#include "chain/fast_transition.hpp"
#include "chain/kernel/operators.hpp"
#include "chain/random_source.hpp"
#include "essential/complete_orientation.hpp"
#include "essential/essential_graph.hpp"
#include "essential/fast_validity_testing.hpp"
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
  // The elimination of all components together decides every graph, with a cycle or without.
  EliminationScratch<W> scratch(graph.nodes());
  working = copyGraph(graph);
  if (validity::orientsComponentsJointly(masks, firstNodes<W>(graph.nodes()), scratch) !=
      orientCompletely(working))
    return ::testing::AssertionFailure() << "joint orientation of " << edgesOf(graph);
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
          g % 4 < 2 ? testing::EDGE_CODES
                    : std::vector<std::int32_t>{EDGE_TO, EDGE_FROM, EDGE_BIDIRECTED};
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
  ASSERT_EQ(isEssentialGraphAfter(candidateMasks, change, liveTrace, candidateTrace, workspace),
            valid)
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
LocalChange<W> changeBetween(const GraphMatrix& live, const GraphMatrix& candidate,
                             std::int32_t centre) {
  LocalChange<W> change(centre);
  for (std::int32_t b = 0; b < live.nodes(); ++b)
    if (live[centre][b] != candidate[centre][b])
      change.add(b, live[centre][b], candidate[centre][b]);
  return change;
}

void expectLocalTestAgrees(const GraphMatrix& live, const GraphMatrix& candidate,
                           std::int32_t centre) {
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
              const std::int32_t marked = rewritten(op, live[a][z]);
              allowed = live[a][z] != EDGE_NONE && marked != NOT_APPLICABLE;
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
    const std::int32_t marked = rewritten(op, graph[x][z]);
    if (graph[x][z] == EDGE_NONE || marked == NOT_APPLICABLE || random.below(3) == 0) continue;
    setEdge(graph, x, z, marked);
  }
}

// Chain states are valid; with one random change they lie next to the valid graphs, where the
// tests decide late.
TEST(FastValidity, AgreesNextToChainStates) {
  for (const std::int32_t n : {5, 7, 10, 14, 20, 27, 40, 64, 65, 100}) {
    CRandSource random(static_cast<std::uint32_t>(n));
    for (const GraphMatrix& live :
         testing::chainStates(n, static_cast<std::uint32_t>(7 * n), 12, 3000)) {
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
      EssentialGraphTrace<W> traces[2] = {essentialGraphTraceOf(maskGraphOf<W>(live)),
                                          EssentialGraphTrace<W>(n)};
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
          markArrowheads(candidate, centre,
                         random.below(2) == 0 ? OP_ADD_ARROWHEADS : OP_REMOVE_ARROWHEADS, random);
        }
        if (candidate == live) continue;
        const bool valid = isEssentialGraph(candidate);
        ASSERT_EQ(isEssentialGraphAfter(maskGraphOf<W>(candidate),
                                        changeBetween<W>(live, candidate, centre),
                                        traces[liveTrace], traces[1 - liveTrace], workspace),
                  valid)
            << "n " << n << " step " << step << ": " << edgesOf(live) << " changed to "
            << edgesOf(candidate);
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

// Whether every elimination order that `placedAt` keeps orients its chain component of `live`:
// each undirected edge turned from the block placed later into the block placed earlier makes
// no new unshielded collider and no semi-directed cycle, found with the matrix routines. A
// kept order must cover its whole component.
::testing::AssertionResult keptOrdersOrient(const GraphMatrix& live,
                                            const std::vector<NodeIndex>& placedAt) {
  constexpr NodeIndex NOT_PLACED = EliminationScratch<1>::NOT_PLACED;
  const std::int32_t n = live.nodes();
  // The chain components, by a search over undirected and bidirected edges.
  std::vector<std::int32_t> componentOf(static_cast<std::size_t>(n), -1);
  for (std::int32_t start = 0; start < n; ++start) {
    if (componentOf[start] >= 0) continue;
    std::vector<std::int32_t> stack{start};
    componentOf[start] = start;
    while (!stack.empty()) {
      const std::int32_t v = stack.back();
      stack.pop_back();
      for (std::int32_t w = 0; w < n; ++w)
        if ((live[v][w] == EDGE_UNDIRECTED || live[v][w] == EDGE_BIDIRECTED) &&
            componentOf[w] < 0) {
          componentOf[w] = start;
          stack.push_back(w);
        }
    }
  }
  GraphMatrix oriented = live;
  for (std::int32_t a = 0; a < n; ++a) {
    for (std::int32_t b = 0; b < n; ++b) {
      if (componentOf[a] != componentOf[b]) continue;
      if ((placedAt[a] == NOT_PLACED) != (placedAt[b] == NOT_PLACED))
        return ::testing::AssertionFailure()
               << "nodes " << a << " and " << b << " of one component, only one with a step";
      if (live[a][b] != EDGE_UNDIRECTED || placedAt[a] == NOT_PLACED) continue;
      if (placedAt[a] == placedAt[b])
        return ::testing::AssertionFailure()
               << "undirected edge " << a << "-" << b << " in one block";
      if (placedAt[a] > placedAt[b]) setEdge(oriented, a, b, EDGE_TO);
    }
  }
  for (std::int32_t c = 0; c < n; ++c)
    for (std::int32_t a = 0; a < n; ++a)
      for (std::int32_t b = a + 1; b < n; ++b)
        if (a != c && b != c && oriented[a][b] == EDGE_NONE &&
            hasArrowheadAtRowNode(oriented[c][a]) && hasArrowheadAtRowNode(oriented[c][b]) &&
            !(hasArrowheadAtRowNode(live[c][a]) && hasArrowheadAtRowNode(live[c][b])))
          return ::testing::AssertionFailure()
                 << "new collider " << a << " -> " << c << " <- " << b;
  if (hasSemidirectedCycle(oriented)) return ::testing::AssertionFailure() << "semi-directed cycle";
  return ::testing::AssertionSuccess();
}

// The replay takes a component's kept order without a test, so what it relies on is the
// bookkeeping: after every accepted step of a chain, every order that the workspace keeps
// orients its component of the new live graph.
TEST(FastValidity, KeepsOnlyEliminationOrdersThatOrientTheLiveGraph) {
  for (const std::int32_t n : {8, 30}) {
    withMaskWidth(n, [&]<std::size_t W>() {
      FastLiveGraph<W> chain(n);
      CRandSource random(static_cast<std::uint32_t>(n) + 3);
      int accepted = 0;
      int kept = 0;
      for (int step = 0; step < 40 * n * n && !HasFailure(); ++step) {
        if (!tryTransition(chain, random)) continue;
        ++accepted;
        const std::vector<NodeIndex>& placedAt = chain.workspace.elimination.placedAt;
        kept += std::count_if(placedAt.begin(), placedAt.end(), [](NodeIndex s) {
                  return s != EliminationScratch<W>::NOT_PLACED;
                }) > 0;
        ASSERT_TRUE(keptOrdersOrient(matrixOf(chain.masks), placedAt))
            << "n " << n << " step " << step;
      }
      EXPECT_GT(accepted, 100) << n;
      EXPECT_GT(kept, accepted / 10) << n;  // orders are kept, and taken again
    });
  }
}

// Each node's chain component, named by its lowest member, found on the matrix by a search of
// its own.
std::vector<NodeIndex> lowestMembersOfComponents(const GraphMatrix& graph) {
  const std::int32_t n = graph.nodes();
  std::vector<NodeIndex> lowest(static_cast<std::size_t>(n), -1);
  for (std::int32_t start = 0; start < n; ++start) {
    if (lowest[static_cast<std::size_t>(start)] >= 0) continue;
    lowest[static_cast<std::size_t>(start)] = start;
    std::vector<std::int32_t> stack{start};
    while (!stack.empty()) {
      const std::int32_t v = stack.back();
      stack.pop_back();
      for (std::int32_t w = 0; w < n; ++w)
        if ((graph[v][w] == EDGE_UNDIRECTED || graph[v][w] == EDGE_BIDIRECTED) &&
            lowest[static_cast<std::size_t>(w)] < 0) {
          lowest[static_cast<std::size_t>(w)] = start;
          stack.push_back(w);
        }
    }
  }
  return lowest;
}

// The cycle test and the elimination take the chain components of a change that keeps them
// from the workspace, without a search, and the cycle test the heads of the directed edges
// from the centre's, so what they rely on is the bookkeeping: after every step of long random
// walks (each kernel, accepted or not), every component that the workspace keeps is a whole
// component of the live graph, stored under its lowest member, with each of its members
// pointing to it, and its kept heads, where known, are those of the live graph.
TEST(FastValidity, KeepsOnlyWholeChainComponentsOfTheLiveGraph) {
  for (const Kernel kernel : {Kernel::Local, Kernel::Mixed, Kernel::Component}) {
    for (const std::int32_t n : {8, 30, 90}) {
      withMaskWidth(n, [&]<std::size_t W>() {
        FastLiveGraph<W> chain(n);
        CRandSource random(static_cast<std::uint32_t>(n) + 7);
        const int steps = std::min(40 * n * n, 8000);
        long known = 0;
        long headsKnown = 0;
        for (int step = 0; step < steps && !HasFailure(); ++step) {
          tryTransition(chain, random, kernel);
          const LiveComponents<W>& kept = chain.workspace.elimination.components;
          const GraphMatrix live = matrixOf(chain.masks);
          const std::vector<NodeIndex> lowest = lowestMembersOfComponents(live);
          std::vector<std::vector<bool>> heads(static_cast<std::size_t>(n),
                                               std::vector<bool>(static_cast<std::size_t>(n)));
          for (NodeIndex m = 0; m < n; ++m)
            for (NodeIndex u = 0; u < n; ++u)
              if (live[m][u] == EDGE_TO)
                heads[static_cast<std::size_t>(lowest[static_cast<std::size_t>(m)])]
                     [static_cast<std::size_t>(u)] = true;
          for (NodeIndex v = 0; v < n; ++v) {
            const NodeIndex stored = kept.storedAt[static_cast<std::size_t>(v)];
            if (stored == LiveComponents<W>::UNKNOWN) continue;
            ++known;
            ASSERT_EQ(stored, lowest[static_cast<std::size_t>(v)])
                << "n " << n << " step " << step << " node " << v;
            if (stored != v) continue;  // the whole component, once, at its lowest member
            const bool withHeads = contains(kept.headsKnown, stored);
            headsKnown += withHeads ? 1 : 0;
            for (NodeIndex u = 0; u < n; ++u) {
              ASSERT_EQ(contains(kept.members[static_cast<std::size_t>(v)], u),
                        lowest[static_cast<std::size_t>(u)] == v)
                  << "n " << n << " step " << step << " component " << v << " node " << u;
              if (withHeads) {
                ASSERT_EQ(contains(kept.heads[static_cast<std::size_t>(v)], u),
                          heads[static_cast<std::size_t>(v)][static_cast<std::size_t>(u)])
                    << "n " << n << " step " << step << " heads of " << v << " at " << u;
              }
            }
          }
        }
        EXPECT_GT(known, steps) << "n " << n;            // components are kept from step to step
        EXPECT_GT(headsKnown, steps / 10) << "n " << n;  // and their heads
      });
    }
  }
}

// The cases that decide whether a component's order is known, on the stage itself, along one
// sequence of live graphs: a change that makes or unmakes an undirected or bidirected edge is
// eliminated afresh even where every node of the component has a step; a change of directed
// edges takes the kept order; the steps of eliminated components are kept, and those of an
// end's component that has no undirected edge are forgotten.
TEST(FastValidity, TakesTheLiveOrderOnlyWhereItIsKnown) {
  constexpr NodeIndex NOT_PLACED = EliminationScratch<1>::NOT_PLACED;
  EliminationScratch<1> scratch(5);
  const auto orient = [&](const std::string& live, const std::string& candidate, NodeIndex centre) {
    const GraphMatrix before = testing::graphOf(5, live);
    const GraphMatrix after = testing::graphOf(5, candidate);
    const LocalChange<1> change = changeBetween<1>(before, after, centre);
    NodeSet<1> ends = change.partners;
    insertNode(ends, centre);
    return validity::orientsChangedComponents(maskGraphOf<1>(after), change, ends, scratch);
  };
  const auto placed = [&](NodeIndex v) {
    return scratch.placedAt[static_cast<std::size_t>(v)] != NOT_PLACED;
  };

  // Nothing is known at first: the new undirected edge's component is eliminated and kept.
  const std::string path = "0-1, 1-2, 2-3";
  ASSERT_TRUE(orient("0-1, 1-2", path, 3));
  EXPECT_TRUE(placed(0) && placed(1) && placed(2) && placed(3) && !placed(4));
  EXPECT_TRUE(keptOrdersOrient(testing::graphOf(5, path), scratch.placedAt));
  // Closing the chordless cycle 0-1-2-3-0 adds no node to the component, whose every node has
  // a step; but the change makes an edge undirected, so the order is not known, and the
  // elimination finds that no orientation exists. The live steps stay.
  const std::vector<NodeIndex> steps = scratch.placedAt;
  EXPECT_FALSE(orient(path, path + ", 0-3", 3));
  EXPECT_EQ(scratch.placedAt, steps);
  // Directed edges from outside keep the components: the kept order is taken as it is.
  const std::string into = path + ", 4->0, 4->1, 4->2, 4->3";
  ASSERT_TRUE(orient(path, into, 4));
  EXPECT_EQ(scratch.placedAt, steps);
  // 2-3 removed leaves 3 with no undirected edge: its step is forgotten, and the rest of the
  // old component is eliminated again.
  const std::string split = "0-1, 1-2, 4->0, 4->1, 4->2, 4->3";
  ASSERT_TRUE(orient(into, split, 3));
  EXPECT_TRUE(placed(0) && placed(1) && placed(2) && !placed(3));
  EXPECT_TRUE(keptOrdersOrient(testing::graphOf(5, split), scratch.placedAt));
  // 1-2 made bidirected keeps the component's nodes but not its blocks: eliminated again.
  const std::string joined = "0-1, 1<->2, 4->0, 4->1, 4->2, 4->3";
  ASSERT_TRUE(orient(split, joined, 1));
  EXPECT_TRUE(placed(0) && placed(1) && placed(2));
  EXPECT_NE(scratch.placedAt[1], scratch.placedAt[0]);
  EXPECT_EQ(scratch.placedAt[1], scratch.placedAt[2]);  // one block
  EXPECT_TRUE(keptOrdersOrient(testing::graphOf(5, joined), scratch.placedAt));
}

}  // namespace
}  // namespace mvrcg
