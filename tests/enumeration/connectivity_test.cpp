// Which bounded sets the chain's moves connect, over every essential graph on few nodes; see
// connectivity_checks.hpp.
#include <gtest/gtest.h>

#include <algorithm>

#include "chain/chain.hpp"
#include "chain/random_source.hpp"
#include "enumeration/connectivity_checks.hpp"

namespace mvrcg::enumeration {
namespace {

using testing::enumerated;
using testing::expectEverySingleBound;

// The moves listed are the chain's, for each kernel: every move it makes is among them, and
// each has its undoing move among the moves of its target.
TEST(MoveTargets, ListTheChainsMovesEachWithItsUndoing) {
  const std::int32_t n = 4;
  const std::vector<EquivalenceClass> classes = equivalenceClasses(n, 1);
  for (const KernelRow& kernel : KERNELS) {
    Chain chain(n, kernel.kernel);
    CRandSource random(5);
    GraphIndex at = indexOf(chain.graph());
    int moves = 0;
    for (int step = 0; step < 20000; ++step) {
      if (!chain.step(random)) continue;
      const GraphIndex next = indexOf(chain.graph());
      const std::vector<GraphIndex> targets = moveTargets(n, at, kernel.kernel);
      ASSERT_NE(std::find(targets.begin(), targets.end(), next), targets.end())
          << kernel.name << " step " << step;
      at = next;
      ++moves;
    }
    EXPECT_GT(moves, 1000) << kernel.name;
    for (const EquivalenceClass& c : classes)
      for (const GraphIndex target : moveTargets(n, c.essentialGraph, kernel.kernel)) {
        if (!isEssentialGraphAmong(classes, target)) continue;
        const std::vector<GraphIndex> back = moveTargets(n, target, kernel.kernel);
        EXPECT_NE(std::find(back.begin(), back.end(), c.essentialGraph), back.end()) << kernel.name;
      }
  }
}

// On three nodes the three single edges are joined only through the empty graph (or through
// graphs of two edges, left out here).
TEST(ConnectedLevels, MergesComponentsAsTheLevelsRise) {
  const std::vector<EquivalenceClass> classes = equivalenceClasses(3, 1);
  std::vector<std::int32_t> levels;
  for (const EquivalenceClass& c : classes) {
    const std::vector<std::int32_t> codes = pairCodesOf(3, c.essentialGraph);
    const auto edges = 3 - std::count(codes.begin(), codes.end(), EDGE_NONE);
    levels.push_back(edges == 0 ? 0 : edges == 1 ? 1 : -1);
  }
  EXPECT_EQ(connectedLevels(3, Kernel::Local, classes, levels, 2), (std::vector<bool>{true, true}));
  for (std::int32_t& level : levels)
    if (level >= 0) --level;
  EXPECT_EQ(connectedLevels(3, Kernel::Local, classes, levels, 2), (std::vector<bool>{false}));
}

TEST(Connectivity, EveryBoundUpToFiveNodes) {
  for (std::int32_t n = 2; n <= 5; ++n) expectEverySingleBound(enumerated(n));
}

}  // namespace
}  // namespace mvrcg::enumeration
