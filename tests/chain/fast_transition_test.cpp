#include "chain/fast_transition.hpp"

#include <gtest/gtest.h>

#include "chain/transition.hpp"
#include "support/graph_builder.hpp"
#include "support/node_count.hpp"
#include "support/scripted_random.hpp"
#include "support/transition_cases.hpp"

namespace mvrcg {
namespace {

using testing::graphOf;
using testing::ScriptedRandom;

TEST(FastTransition, FollowsTheOperatorTable) {
  testing::expectEveryTransitionCase([](GraphMatrix& live, RandomSource& random) {
    FastLiveGraph fast(live);
    const bool accepted = tryTransition(fast, live, random);
    EXPECT_EQ(matrixOf(fast.masks), live) << "both forms";
    return accepted;
  });
}

TEST(FastTransition, TooFewNodesDrawNothing) {
  for (const std::int32_t n : {0, 1}) {
    GraphMatrix live = graphOf(n, "");
    FastLiveGraph fast(live);
    ScriptedRandom random({});
    EXPECT_FALSE(tryTransition(fast, live, random));
    EXPECT_EQ(random.used(), 0u);
  }
}

// An accepted candidate's trace replaces the live one: it must be the trace of the new live
// graph, as built from scratch.
TEST(FastTransition, KeepsTheTraceOfTheLiveGraph) {
  const testing::NodeCountScope nodeCountScope(12);
  GraphMatrix live;
  FastLiveGraph fast(live);
  CRandSource random(5);
  int accepted = 0;
  for (int step = 0; step < 4000; ++step) {
    if (!tryTransition(fast, live, random)) continue;
    ++accepted;
    ASSERT_EQ(fast.trace(), essentialGraphTraceOf(fast.masks)) << "step " << step;
  }
  EXPECT_GT(accepted, 100);
}

}  // namespace
}  // namespace mvrcg
