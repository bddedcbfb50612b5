#include "chain/chain.hpp"

#include <gtest/gtest.h>

#include "chain/chain_agreement.hpp"
#include "graph/mask_graph.hpp"
#include "support/node_count.hpp"

namespace mvrcg {
namespace {

TEST(Chain, StartsFromTheEmptyGraph) {
  for (const std::int32_t n : {0, 1, 6, MASK_GRAPH_MAX_NODES + 1}) {
    const testing::NodeCountScope nodeCountScope(n);
    EXPECT_EQ(Chain().graph(), GraphMatrix()) << n;
  }
}

// Short walks at every size class; the long ones carry the label "long".
TEST(Chain, MakesTheReferenceDecisionsStepByStep) {
  for (const std::int32_t n : {2, 3, 4, 5, 6, 8, 11, 16, 20}) {
    for (const std::uint32_t seed : {1u, 2u, 3u}) {
      const int accepted = testing::expectChainFollowsTheReference(n, seed, 6000);
      ASSERT_FALSE(HasFailure());
      EXPECT_GT(accepted, 100) << n;
    }
  }
  for (const std::int32_t n : {33, 64}) testing::expectChainFollowsTheReference(n, 9, 2000);
}

// Beyond the mask form the chain runs the reference transition itself.
TEST(Chain, RunsTheReferenceAboveTheMaskLimit) {
  testing::expectChainFollowsTheReference(MASK_GRAPH_MAX_NODES + 1, 4, 300);
}

}  // namespace
}  // namespace mvrcg
