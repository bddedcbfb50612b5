/*
 * Runs tryTransition on the mask form of a live graph and checks three things: the decision and
 * resulting graph for the shared transition cases, the memory reported for the form, and the trace
 * it carries. The shared cases work on a GraphMatrix, so the graph is turned into masks before the
 * step and back afterwards. The memory and trace checks are templates over the word count W, so
 * that one body serves graphs of one word and of several.
 */
#include "chain/fast_transition.hpp"

#include <gtest/gtest.h>

#include "chain/transition.hpp"
#include "support/graph_builder.hpp"
#include "support/scripted_random.hpp"
#include "support/transition_cases.hpp"

namespace mvrcg {
namespace {

using testing::graphOf;
using testing::ScriptedRandom;

TEST(FastTransition, FollowsTheOperatorTable) {
  testing::expectEveryTransitionCase([](GraphMatrix& live, RandomSource& random) {
    FastLiveGraph<1> fast(live);
    const bool accepted = tryTransition(fast, random);
    // Written back on rejection too, so a rejected step that altered the masks would show in the
    // caller's matrix.
    live = matrixOf(fast.masks);
    return accepted;
  });
}

TEST(FastTransition, TooFewNodesDrawNothing) {
  for (const std::int32_t n : {0, 1}) {
    FastLiveGraph<1> fast(graphOf(n, ""));
    ScriptedRandom random({});
    EXPECT_FALSE(tryTransition(fast, random));
    EXPECT_EQ(random.used(), 0u);
  }
}

template <typename T>
ByteCount heldBy(const std::vector<T>& list) {
  // Capacity rather than size, since a vector holds memory for elements it has reserved but not
  // filled.
  return static_cast<ByteCount>(list.capacity()) * sizeof(T);
}

template <std::size_t W>
ByteCount heldBy(const MaskGraph<W>& graph) {
  return heldBy(graph.adjacent) + heldBy(graph.headAt) + heldBy(graph.headAway);
}

template <std::size_t W>
ByteCount heldBy(const EssentialGraphTrace<W>& trace) {
  return heldBy(trace.colliderHeadAt) + heldBy(trace.colliderHeadAway) + heldBy(trace.events) +
         heldBy(trace.changedNodes);
}

// What the forms of a live graph report for the memory check covers what they hold once made,
// container by container; the graph itself exactly.
template <std::size_t W>
void expectTheReportedBytesCoverTheForms(NodeIndex n) {
  FastLiveGraph<W> fast(n);
  EXPECT_EQ(heldBy(fast.masks), MaskGraph<W>::allocatedBytes(n)) << n;
  const ValidityWorkspace<W>& work = fast.workspace;
  const ByteCount held =
      heldBy(fast.masks) + heldBy(work.cycles.components) + heldBy(work.cycles.leaving) +
      heldBy(work.cycles.componentOf) + heldBy(work.cycles.path) + heldBy(work.rebuild.rebuilt) +
      heldBy(work.rebuild.differingPairs) + heldBy(work.elimination.members) +
      heldBy(work.elimination.blockStart) + heldBy(work.elimination.blockOf) +
      heldBy(work.elimination.able) + heldBy(work.elimination.arrowheads) +
      heldBy(work.elimination.turned) + heldBy(work.elimination.placedAt) +
      heldBy(work.elimination.candidatePlacedAt) + heldBy(work.elimination.components.members) +
      heldBy(work.elimination.components.storedAt) + heldBy(fast.trace()) +
      heldBy(fast.candidateTrace()) + heldBy(fast.proposal.writes);
  // Without this, containers that were still empty would meet the upper bound below trivially.
  EXPECT_GT(held, 0u) << n;
  EXPECT_LE(held, FastLiveGraph<W>::allocatedBytes(n)) << n;
}

// A word holds 64 nodes, so 64 is the last count for W = 1 and 65 the first for W = 2; 200 exceeds
// three words (192) and takes four.
TEST(FastLiveGraph, ReportsTheBytesOfItsForms) {
  expectTheReportedBytesCoverTheForms<1>(5);
  expectTheReportedBytesCoverTheForms<1>(64);
  expectTheReportedBytesCoverTheForms<2>(65);
  expectTheReportedBytesCoverTheForms<4>(200);
}

// An accepted candidate's trace replaces the live one: it must be the trace of the new live
// graph, as built from scratch; in one word and in several.
template <std::size_t W>
void expectTheTraceOfTheLiveGraph(std::int32_t n, int steps) {
  // Braces are needed: with parentheses this line would declare a function taking a GraphMatrix
  // named n.
  FastLiveGraph<W> fast{GraphMatrix(n)};
  CRandSource random(5);
  int accepted = 0;
  for (int step = 0; step < steps; ++step) {
    if (!tryTransition(fast, random)) continue;
    ++accepted;
    ASSERT_EQ(fast.trace(), essentialGraphTraceOf(fast.masks)) << "n " << n << " step " << step;
  }
  // Rejected steps compare nothing, so a walk with few acceptances would prove little.
  EXPECT_GT(accepted, 100) << n;
}

TEST(FastTransition, KeepsTheTraceOfTheLiveGraph) {
  expectTheTraceOfTheLiveGraph<1>(12, 4000);
  expectTheTraceOfTheLiveGraph<2>(70, 3000);
}

}  // namespace
}  // namespace mvrcg
