/*
 * Checks the tally of a graph's edges by kind, the lookup from a text name to a statistic, and
 * that the tally agrees with the summary's own statistics. The tally is first tested on a graph
 * small enough to count by hand, then compared with graphStatistics on a series of chain graphs.
 * The lookup is tested on listed spellings and on the names and columns of the STATISTICS table
 * itself.
 */
#include "graph/edge_counts.hpp"

#include <gtest/gtest.h>

#include "summary/statistics.hpp"
#include "support/random_graphs.hpp"

namespace mvrcg {
namespace {

TEST(EdgeCounts, CountsEachKindOnce) {
  GraphMatrix graph(5);
  setEdge(graph, 0, 1, EDGE_TO);
  setEdge(graph, 3, 1, EDGE_TO);  // seen from 1 as EDGE_FROM
  setEdge(graph, 1, 2, EDGE_UNDIRECTED);
  setEdge(graph, 2, 4, EDGE_BIDIRECTED);
  const EdgeCounts counts = edgeCounts(graph);
  EXPECT_EQ(counts.directed, 2);
  EXPECT_EQ(counts.undirected, 1);
  EXPECT_EQ(counts.bidirected, 1);
  EXPECT_EQ(counts.adjacencies, 4);
  EXPECT_FALSE(counts.noBidirected());
  EXPECT_FALSE(counts.undirectedOnly());
  // A graph without edges passes too: undirectedOnly asks that directed and bidirected edges be
  // absent, not that an undirected one exist.
  EXPECT_TRUE(edgeCounts(GraphMatrix(5)).undirectedOnly());
}

// Every spelling that a table, a file or a script has used for a statistic names it, and only it.
TEST(Statistics, AreNamedByEverySpelling) {
  const struct {
    const char* name;
    std::optional<Statistic> statistic;
  } cases[] = {
      {"no directed and no bidirected edge", STAT_NO_DIRECTED_NO_BIDIRECTED},
      {"no-directed-and-no-bidirected-edge", STAT_NO_DIRECTED_NO_BIDIRECTED},
      {"no_directed_no_bidirected", STAT_NO_DIRECTED_NO_BIDIRECTED},
      {"undirected_only", STAT_NO_DIRECTED_NO_BIDIRECTED},
      {"no_bidirected", STAT_NO_BIDIRECTED},
      {"undirected edges", STAT_UNDIRECTED},
      {"undirected", STAT_UNDIRECTED},
      {"adjacencies", STAT_ADJACENCIES},
      {"edges", std::nullopt},
      {"", std::nullopt},
  };
  // "edges" must give nullopt although "undirected edges" is a name: part of a spelling does not
  // match.
  for (const auto& c : cases) EXPECT_EQ(statisticNamed(c.name), c.statistic) << c.name;
  for (const StatisticRow& row : STATISTICS) {
    EXPECT_EQ(statisticNamed(row.name), row.statistic);
    EXPECT_EQ(statisticNamed(row.column), row.statistic);
    // Ties isIndicator to the order of the enum, where the indicators stand from
    // STAT_NO_BIDIRECTED on.
    EXPECT_EQ(isIndicator(row.statistic), row.statistic >= STAT_NO_BIDIRECTED);
  }
}

// The run's statistics table and the summary count the chain's graphs alike.
TEST(EdgeCounts, AgreeWithTheSummaryStatistics) {
  for (const GraphMatrix& graph : testing::chainStates(12, 5, 200, 9)) {
    const EdgeCounts counts = edgeCounts(graph);
    const GraphStatistics statistics = graphStatistics(graph);
    EXPECT_EQ(counts.undirected, statistics[STAT_UNDIRECTED]);
    EXPECT_EQ(counts.directed, statistics[STAT_DIRECTED]);
    EXPECT_EQ(counts.bidirected, statistics[STAT_BIDIRECTED]);
    EXPECT_EQ(counts.adjacencies, statistics[STAT_ADJACENCIES]);
    EXPECT_EQ(counts.noBidirected() ? 1.0 : 0.0, statistics[STAT_NO_BIDIRECTED]);
    EXPECT_EQ(counts.undirectedOnly() ? 1.0 : 0.0, statistics[STAT_NO_DIRECTED_NO_BIDIRECTED]);
  }
}

}  // namespace
}  // namespace mvrcg
