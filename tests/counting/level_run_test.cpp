#include <gtest/gtest.h>

#include "counting/level_ratio.hpp"
#include "summary/exact_values.hpp"

namespace mvrcg {
namespace {

// The chains of a level meet after every round, and the last to arrive decides for all: the
// ratio depends on the seed and the number of chains, never on the threads' timing, and a level
// of chains on their own threads agrees with its exact value within its error. (Under
// ThreadSanitizer this also checks that the chains share nothing but at their meetings.)
TEST(LevelRun, IsTheSameForTheSameSeedAndChainsAndNearTheExactRatio) {
  EdgeBounds outer, inner;
  outer.maxEdges = 3;
  inner.maxEdges = 2;
  RatioSettings settings;
  settings.seed = 12;
  settings.chains = 4;
  settings.relativeError = 0.02;
  const LevelRatio first = runLevel(4, outer, inner, settings);
  const LevelRatio again = runLevel(4, outer, inner, settings);
  EXPECT_EQ(first.ratio, again.ratio);
  EXPECT_EQ(first.standardError, again.standardError);
  EXPECT_EQ(first.transitions, again.transitions);
  EXPECT_LE(first.standardError, 0.02 * first.ratio);
  EXPECT_EQ(first.transitions % (4 * 4), 0);  // whole rounds of n transitions per draw, 4 chains
  const double exact = static_cast<double>(enumeratedValues(4, 2, inner).essentialGraphs) /
                       static_cast<double>(enumeratedValues(4, 2, outer).essentialGraphs);
  EXPECT_NEAR(first.ratio, exact, 4 * first.standardError);

  settings.chains = 3;
  EXPECT_NE(runLevel(4, outer, inner, settings).ratio, first.ratio);
}

}  // namespace
}  // namespace mvrcg
