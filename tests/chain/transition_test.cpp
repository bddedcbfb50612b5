#include "chain/transition.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "essential/validity.hpp"
#include "support/graph_builder.hpp"
#include "support/scripted_random.hpp"
#include "support/transition_cases.hpp"

namespace mvrcg {
namespace {

using testing::edgesOf;
using testing::graphOf;
using testing::ScriptedRandom;

TEST(TryTransition, FollowsTheOperatorTable) {
  testing::expectEveryTransitionCase(
      [](GraphMatrix& live, RandomSource& random) { return tryTransition(live, random); });
}

TEST(TryTransition, TooFewNodesDrawNothing) {
  for (const std::int32_t n : {0, 1}) {
    GraphMatrix live = graphOf(n, "");
    ScriptedRandom random({});
    EXPECT_FALSE(tryTransition(live, random));
    EXPECT_EQ(random.used(), 0u);
  }
}

// Every state of a long walk must keep the pair invariant and the zero diagonal and be
// accepted as an essential graph; a rejected step must leave the state as it was.
TEST(TryTransition, LongWalkKeepsEveryInvariant) {
  for (const std::int32_t n : {2, 4, 6, 9}) {
    GraphMatrix live(n);
    CRandSource random(static_cast<std::uint32_t>(1000 + n));
    int acceptedSteps = 0;
    for (int step = 0; step < 6000; ++step) {
      const GraphMatrix before = live;
      const bool accepted = tryTransition(live, random);
      ASSERT_EQ(accepted, live != before) << "n " << n << " step " << step;
      acceptedSteps += accepted ? 1 : 0;
      if (!accepted) continue;
      for (std::int32_t a = 0; a < n; ++a) {
        ASSERT_EQ(live[a][a], EDGE_NONE);
        for (std::int32_t b = 0; b < n; ++b) ASSERT_EQ(live[b][a], partnerCode(live[a][b]));
      }
      ASSERT_TRUE(isEssentialGraph(live)) << "n " << n << " step " << step << ": " << edgesOf(live);
    }
    EXPECT_GT(acceptedSteps, 100) << n;
  }
}

}  // namespace
}  // namespace mvrcg
