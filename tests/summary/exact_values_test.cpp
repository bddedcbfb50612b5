#include "summary/exact_values.hpp"

#include <gtest/gtest.h>

#include <set>

#include "essential/essential_graph.hpp"
#include "graph/edge_list.hpp"
#include "support/graph_enumeration.hpp"

namespace mvrcg {
namespace {

// Means in the order of the statistics: undirected, directed, bidirected edges, adjacencies,
// no bidirected edge, no directed and no bidirected edge.
using Means = std::array<Fraction, STATISTIC_COUNT>;

Means meansOf(const ExactValues& values) {
  Means means;
  for (std::size_t s = 0; s < STATISTIC_COUNT; ++s)
    means[s] = exactMean(values, static_cast<Statistic>(s));
  return means;
}

TEST(ExactValues, MatchTheEssentialGraphsCountedByHand) {
  const struct {
    std::int32_t n;
    std::uint64_t essentialGraphs;
    Means means;
  } cases[] = {
      // The empty graph alone.
      {0, 1, {{{0, 1}, {0, 1}, {0, 1}, {0, 1}, {1, 1}, {1, 1}}}},
      {1, 1, {{{0, 1}, {0, 1}, {0, 1}, {0, 1}, {1, 1}, {1, 1}}}},
      // The empty graph and 0 - 1.
      {2, 2, {{{1, 2}, {0, 1}, {0, 1}, {1, 2}, {1, 1}, {1, 1}}}},
      // The empty graph; three single undirected edges; three undirected paths a - c - b; three
      // colliders a -> c <- b; the undirected triangle. Undirected edges 3 + 6 + 3 = 12,
      // directed 6, adjacencies 3 + 6 + 6 + 3 = 18; all but the colliders undirected only.
      {3, 11, {{{12, 11}, {6, 11}, {0, 1}, {18, 11}, {1, 1}, {8, 11}}}},
  };
  for (const auto& c : cases) {
    const ExactValues values = enumeratedValues(c.n, 2);
    EXPECT_EQ(values.essentialGraphs, c.essentialGraphs) << c.n << " nodes";
    EXPECT_EQ(meansOf(values), c.means) << c.n << " nodes";
  }
}

TEST(ExactValues, AgreeWithTheEssentialGraphsOfEveryChainGraphOnFourNodes) {
  // The essential graphs as the sampler's own construction finds them, one per class.
  std::set<std::string> seen;
  ExactValues expected;
  testing::forEachChainGraph(4, [&](const GraphMatrix& chainGraph) {
    const GraphMatrix essential = essentialGraphOf(chainGraph);
    if (!seen.insert(edgesOf(essential)).second) return;
    ++expected.essentialGraphs;
    const GraphStatistics statistics = graphStatistics(essential);
    for (std::size_t s = 0; s < STATISTIC_COUNT; ++s)
      expected.totals[s] += static_cast<std::uint64_t>(statistics[s]);
  });
  EXPECT_EQ(enumeratedValues(4, 3), expected);
}

// Within bounds: the essential graphs that the sampler's own construction finds, filtered by
// their own edge counts, as above.
TEST(ExactValues, AgreeWithinBoundsWithTheEssentialGraphsFilteredOnFourNodes) {
  EdgeBounds bounds;
  bounds.maxEdges = 3;
  bounds.maxBidirected = 1;
  std::set<std::string> seen;
  ExactValues expected;
  testing::forEachChainGraph(4, [&](const GraphMatrix& chainGraph) {
    const GraphMatrix essential = essentialGraphOf(chainGraph);
    const GraphStatistics statistics = graphStatistics(essential);
    if (statistics[STAT_ADJACENCIES] > 3 || statistics[STAT_BIDIRECTED] > 1) return;
    if (!seen.insert(edgesOf(essential)).second) return;
    ++expected.essentialGraphs;
    for (std::size_t s = 0; s < STATISTIC_COUNT; ++s)
      expected.totals[s] += static_cast<std::uint64_t>(statistics[s]);
  });
  EXPECT_EQ(enumeratedValues(4, 2, bounds), expected);
  EXPECT_EQ(exactValues(4, bounds), expected);
  EXPECT_LT(expected.essentialGraphs, enumeratedValues(4, 2).essentialGraphs);
}

TEST(ExactValues, ForTheSummaryExistUpToSixNodes) {
  for (std::int32_t n = 0; n <= 5; ++n) {
    const std::optional<ExactValues> values = exactValues(n);
    ASSERT_TRUE(values.has_value()) << n << " nodes";
    EXPECT_EQ(*values, enumeratedValues(n, 1)) << n << " nodes";
  }
  EXPECT_TRUE(exactValues(6).has_value());
  EXPECT_FALSE(exactValues(7).has_value());
}

TEST(Fraction, IsWrittenInLowestTerms) {
  const ExactValues values = {12, {18, 0, 12, 5, 24, 1}};
  const struct {
    Statistic statistic;
    const char* text;
    double value;
  } cases[] = {
      {STAT_UNDIRECTED, "3/2", 1.5},  {STAT_DIRECTED, "0", 0.0},
      {STAT_BIDIRECTED, "1", 1.0},    {STAT_ADJACENCIES, "5/12", 5.0 / 12.0},
      {STAT_NO_BIDIRECTED, "2", 2.0}, {STAT_NO_DIRECTED_NO_BIDIRECTED, "1/12", 1.0 / 12.0},
  };
  for (const auto& c : cases) {
    const Fraction mean = exactMean(values, c.statistic);
    EXPECT_EQ(fractionText(mean), c.text) << statisticRow(c.statistic).name;
    EXPECT_DOUBLE_EQ(mean.value(), c.value) << statisticRow(c.statistic).name;
  }
}

}  // namespace
}  // namespace mvrcg
