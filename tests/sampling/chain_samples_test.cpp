#include "sampling/chain_samples.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "graph/edge_list.hpp"

namespace mvrcg {
namespace {

struct Taken {
  std::vector<std::int64_t> indices;
  std::vector<GraphMatrix> graphs;
  std::int64_t accepted = 0;
  std::int64_t proposed = 0;
  std::int64_t steps = 0;  // as stepped() heard of them
  std::int64_t stepsAccepted = 0;
};

// Samples first .. end - 1 of a fresh chain of seed 3 on 5 nodes, ten transitions apart,
// stopped once `stopAfter` transitions are made.
Taken take(std::int64_t first, std::int64_t end, std::int64_t stopAfter) {
  Chain chain(5);
  CRandSource random(3);
  Taken taken;
  takeChainSamples(
      chain, random, first, end, 10, taken.accepted, taken.proposed,
      [&] { return taken.proposed >= stopAfter; },
      [&](bool accepted) {
        ++taken.steps;
        taken.stepsAccepted += accepted ? 1 : 0;
      },
      [&](std::int64_t i, const GraphView& graph) {
        taken.indices.push_back(i);
        EXPECT_EQ(edgesOf(graph), edgesOf(chain.graph()));
        taken.graphs.push_back(chain.graph());
      });
  return taken;
}

TEST(ChainSamples, TakesEverySampleAfterItsTransitions) {
  const Taken taken = take(2, 8, 1000);
  EXPECT_EQ(taken.indices, (std::vector<std::int64_t>{2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(taken.proposed, 60);
  EXPECT_EQ(taken.steps, 60);
  EXPECT_EQ(taken.stepsAccepted, taken.accepted);
  EXPECT_GT(taken.accepted, 0);
  EXPECT_LT(taken.accepted, 60);
  // A chain that moves: its samples are not all the empty graph.
  EXPECT_NE(taken.graphs.back(), GraphMatrix(5));
}

// A stop ends the chain before its next transition: the samples before it are those of the
// chain that was not stopped, and the transitions after the last of them are not sampled.
TEST(ChainSamples, AStopEndsTheChainBeforeItsNextTransition) {
  const Taken whole = take(0, 6, 1000);
  for (const std::int64_t stopAfter : {0, 1, 25, 30}) {
    const Taken stopped = take(0, 6, stopAfter);
    EXPECT_EQ(stopped.proposed, stopAfter);
    EXPECT_EQ(stopped.steps, stopAfter);
    ASSERT_EQ(stopped.indices.size(), static_cast<std::size_t>(stopAfter / 10)) << stopAfter;
    for (std::size_t i = 0; i < stopped.graphs.size(); ++i)
      EXPECT_EQ(stopped.graphs[i], whole.graphs[i]) << stopAfter << " " << i;
  }
}

}  // namespace
}  // namespace mvrcg
