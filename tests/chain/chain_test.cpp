#include "chain/chain.hpp"

#include <gtest/gtest.h>

#include "chain/chain_agreement.hpp"
#include "graph/mask_graph.hpp"

namespace mvrcg {
namespace {

using testing::edgesOf;

TEST(Chain, StartsFromTheEmptyGraph) {
  for (const std::int32_t n : {0, 1, 6, 64, 65, 200}) {
    const Chain chain(n);
    EXPECT_EQ(chain.graph(), GraphMatrix(n)) << n;
    EXPECT_EQ(edgesOf(chain.view()), "(no edges)") << n;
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

// The completed operators change pairs far from the drawn node and make the live graph's trace
// afresh; the other kernels' operators are the default's or pair changes alike.
TEST(Chain, MakesTheReferenceDecisionsWithTheComponentKernel) {
  for (const std::int32_t n : {3, 5, 8, 16, 70}) {
    const int accepted =
        testing::expectChainFollowsTheReference(n, 5, n > 20 ? 1500 : 6000, Kernel::Component);
    ASSERT_FALSE(HasFailure());
    EXPECT_GT(accepted, 100) << n;
  }
}

// Past one word of nodes the chain takes the wider mask forms; the long tests walk further.
TEST(Chain, MakesTheReferenceDecisionsInWiderMasks) {
  for (const std::int32_t n : {65, 100}) {
    const int accepted = testing::expectChainFollowsTheReference(n, 4, 1500);
    ASSERT_FALSE(HasFailure());
    EXPECT_GT(accepted, 100) << n;
  }
}

// A copy continues as the original would, and the view and a snapshot show the live graph cell
// for cell.
TEST(Chain, CopiesContinueAlikeAndTheViewShowsTheLiveGraph) {
  for (const std::int32_t n : {10, 70}) {
    Chain chain(n);
    CRandSource random(3);
    for (int step = 0; step < 3000; ++step) chain.step(random);
    Chain copy = chain;
    CRandSource copyRandom = random;
    for (int step = 0; step < 3000; ++step) EXPECT_EQ(copy.step(copyRandom), chain.step(random));
    const GraphMatrix matrix = chain.graph();
    EXPECT_EQ(copy.graph(), matrix) << n;
    EXPECT_EQ(edgesOf(chain.view()), edgesOf(matrix)) << n;
    EXPECT_NE(edgesOf(matrix), "(no edges)") << n;
    // A snapshot keeps the graph it was taken of while the chain moves on, until copied into again.
    GraphSnapshot snapshot(chain);
    while (!chain.step(random)) {
    }
    EXPECT_EQ(edgesOf(snapshot.view()), edgesOf(matrix)) << n;
    EXPECT_NE(edgesOf(chain.view()), edgesOf(matrix)) << n;
    chain.copyInto(snapshot);
    EXPECT_EQ(edgesOf(snapshot.view()), edgesOf(chain.view())) << n;
  }
}

// Memory grows with the square of the node count, and the largest counts do not wrap: four
// matrices of 2147483646 rows of as many 4-byte cells take a little over 2^66 bytes.
TEST(Chain, CountsItsMemoryWithoutOverflow) {
  constexpr ByteCount MIB = 1024 * 1024;
  EXPECT_LT(chainBytes(0), MIB);
  EXPECT_LE(chainBytes(64), chainBytes(65));
  // At least the 13 node sets per node of the live graph, the traces and the workspace.
  EXPECT_GE(chainBytes(4096), ByteCount{4096} * 4096 / 8 * 13);
  EXPECT_LE(chainBytes(MASK_GRAPH_MAX_NODES), chainBytes(MASK_GRAPH_MAX_NODES + 1));
  const ByteCount largest = chainBytes(2147483646);
  EXPECT_GT(largest, ByteCount{1} << 66);
  EXPECT_LT(largest, (ByteCount{1} << 66) + (ByteCount{1} << 40));
}

}  // namespace
}  // namespace mvrcg
