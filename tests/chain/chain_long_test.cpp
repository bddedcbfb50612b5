#include <gtest/gtest.h>

#include "chain/chain_agreement.hpp"

namespace mvrcg {
namespace {

// Long walks into the steady state of the larger sizes, where the graphs are dense and the
// validity test runs to its last stage most often.
TEST(ChainLong, MakesTheReferenceDecisionsStepByStep) {
  for (const std::int32_t n : {20, 32, 40, 50, 64}) {
    for (const std::uint32_t seed : {17u, 18u}) {
      const int accepted = testing::expectChainFollowsTheReference(n, seed, 150000);
      ASSERT_FALSE(HasFailure());
      EXPECT_GT(accepted, 1000) << n;
    }
  }
}

// Past one word: two, and then four words per row.
TEST(ChainLong, MakesTheReferenceDecisionsInWiderMasks) {
  for (const std::int32_t n : {65, 100, 128, 200}) {
    const int accepted = testing::expectChainFollowsTheReference(n, 21, n <= 100 ? 20000 : 8000);
    ASSERT_FALSE(HasFailure());
    EXPECT_GT(accepted, 500) << n;
  }
}

}  // namespace
}  // namespace mvrcg
