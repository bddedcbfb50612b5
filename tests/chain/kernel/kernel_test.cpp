#include "chain/kernel/kernel.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "chain/kernel/operators.hpp"
#include "chain/kernel/proposal.hpp"
#include "chain/random_source.hpp"
#include "graph/mask_graph.hpp"
#include "support/graph_builder.hpp"

namespace mvrcg {
namespace {

using testing::graphOf;

constexpr std::int32_t LIVE_CODES[] = {EDGE_FROM, EDGE_NONE, EDGE_TO, EDGE_UNDIRECTED,
                                       EDGE_BIDIRECTED};

// The proposal is symmetric only if each kernel holds the reverse of each of its operators and
// the reverse, at the pair seen as its row says, writes back every code that the operator
// changed; an operator on neighbours must keep every edge, or x's degree would change.
TEST(Kernels, HoldTheReverseOfEachOperatorWhichUndoesIt) {
  for (const KernelRow& kernel : KERNELS) {
    for (const std::int32_t number : kernel.operators) {
      const Operator& op = OPERATORS[static_cast<std::size_t>(number)];
      SCOPED_TRACE(std::string(kernel.name) + ": " + op.name);
      EXPECT_NE(std::find(kernel.operators.begin(), kernel.operators.end(), op.reverse),
                kernel.operators.end());
      const Operator& reverse = OPERATORS[static_cast<std::size_t>(op.reverse)];
      EXPECT_EQ(reverse.reach, op.reach);
      int applies = 0;
      for (const std::int32_t before : LIVE_CODES) {
        const std::int32_t after = op.rewrite(before);
        if (after == NOT_APPLICABLE) continue;
        ++applies;
        EXPECT_NE(after, before);
        if (op.reach == OperatorReach::Neighbours) {
          EXPECT_NE(before, EDGE_NONE);
          EXPECT_NE(after, EDGE_NONE);
        }
        if (op.reverseFromY) {
          EXPECT_EQ(reverse.rewrite(partnerCode(after)), partnerCode(before)) << before;
        } else {
          EXPECT_EQ(reverse.rewrite(after), before) << before;
        }
      }
      EXPECT_GT(applies, 0);
    }
  }
}

TEST(Kernels, AreNamedByOneTable) {
  for (const KernelRow& kernel : KERNELS) {
    EXPECT_EQ(kernelName(kernel.kernel), kernel.name);
    EXPECT_EQ(kernelNamed(kernel.name), kernel.kernel);
  }
  EXPECT_EQ(kernelNamed("fast"), std::nullopt);
  EXPECT_EQ(kernelNamed("Local"), std::nullopt);
  EXPECT_EQ(kernelNames(), "local, mixed or component");
  EXPECT_EQ(kernelNames("'"), "'local', 'mixed' or 'component'");
  EXPECT_EQ(operatorCount(Kernel::Local), 8);
  EXPECT_EQ(operatorCount(Kernel::Mixed), 10);
  EXPECT_EQ(operatorCount(Kernel::Component), 12);
}

bool sameProposal(const Proposal& a, const Proposal& b) {
  const auto byNode = [](std::vector<EdgeWrite> writes) {
    std::sort(writes.begin(), writes.end(),
              [](const EdgeWrite& u, const EdgeWrite& v) { return u.b < v.b; });
    return writes;
  };
  const auto same = [](const EdgeWrite& u, const EdgeWrite& v) {
    return u.b == v.b && u.before == v.before && u.after == v.after;
  };
  const std::vector<EdgeWrite> left = byNode(a.writes);
  const std::vector<EdgeWrite> right = byNode(b.writes);
  return a.x == b.x && std::equal(left.begin(), left.end(), right.begin(), right.end(), same);
}

// The drawing of a proposal takes the same draws and makes the same proposal on the matrix and
// the mask form, and every proposal it makes is one that forEachMove lists.
TEST(Proposals, AreDrawnAlikeOnEveryFormAndListedByForEachMove) {
  const GraphMatrix graphs[] = {graphOf(5, ""), graphOf(5, "0-1, 1-2, 2-3, 0-3"),
                                graphOf(5, "0-2, 1->2, 3->2, 2<->4, 0-4, 1-3")};
  for (const KernelRow& kernel : KERNELS) {
    for (const GraphMatrix& graph : graphs) {
      const MaskGraph<1> masks = maskGraphOf<1>(graph);
      std::vector<Proposal> listed;
      forEachMove(graph, kernel.kernel, [&](const Proposal& move) { listed.push_back(move); });
      CRandSource matrixRandom(11);
      CRandSource maskRandom(11);
      int drawn = 0;
      for (int t = 0; t < 4000; ++t) {
        Proposal fromMatrix;
        Proposal fromMasks;
        const bool applies = drawProposal(graph, kernel.kernel, matrixRandom, fromMatrix);
        ASSERT_EQ(drawProposal(masks, kernel.kernel, maskRandom, fromMasks), applies);
        ASSERT_EQ(matrixRandom.exportState(), maskRandom.exportState());
        if (!applies) continue;
        ++drawn;
        ASSERT_TRUE(sameProposal(fromMatrix, fromMasks));
        ASSERT_TRUE(
            std::any_of(listed.begin(), listed.end(),
                        [&](const Proposal& move) { return sameProposal(move, fromMatrix); }))
            << kernel.name << " at x " << fromMatrix.x;
      }
      EXPECT_GT(drawn, 100) << kernel.name;
    }
  }
}

}  // namespace
}  // namespace mvrcg
