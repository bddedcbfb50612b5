#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "graph/graph_matrix.hpp"
#include "graph/graph_view.hpp"

namespace mvrcg {

// The scalar statistics of one graph: its edges of each kind, its adjacencies (pairs with any
// edge), and the two indicators: no bidirected edge, and undirected edges only (neither
// directed nor bidirected ones). The run's statistics table and the summary count alike.
struct EdgeCounts {
  std::int32_t undirected = 0;
  std::int32_t directed = 0;
  std::int32_t bidirected = 0;
  std::int32_t adjacencies = 0;

  bool noBidirected() const { return bidirected == 0; }
  bool undirectedOnly() const { return bidirected == 0 && directed == 0; }
};

EdgeCounts edgeCounts(const GraphView& graph);

// Adds one pair holding `code` (its upper cell) to `counts`: how a reader counts a graph while
// it reads the graph's edges, without a pass over the graph afterwards.
inline void countPair(EdgeCounts& counts, std::int32_t code) {
  counts.directed += code == EDGE_TO || code == EDGE_FROM;
  counts.undirected += code == EDGE_UNDIRECTED;
  counts.bidirected += code == EDGE_BIDIRECTED;
  counts.adjacencies += code != EDGE_NONE;
}

// The scalar statistics of one graph, in the order of the statistics table's columns and the
// summary's rows.
enum Statistic : std::size_t {
  STAT_UNDIRECTED,
  STAT_DIRECTED,
  STAT_BIDIRECTED,
  STAT_ADJACENCIES,
  STAT_NO_BIDIRECTED,
  STAT_NO_DIRECTED_NO_BIDIRECTED,
  STATISTIC_COUNT
};

// The one name table of the statistics, indexed by Statistic: the name of the summary's rows
// and of Python's STATISTICS; the column of the statistics table, the run record and R's names;
// an older spelling still taken where a name is read ("" for none); and whether the statistic
// is 1 or 0, so that its mean is a share of the samples.
struct StatisticRow {
  Statistic statistic;
  const char* name;
  const char* column;
  std::string_view oldName;
  bool indicator;
};
inline constexpr StatisticRow STATISTICS[] = {
    {STAT_UNDIRECTED, "undirected edges", "undirected", "", false},
    {STAT_DIRECTED, "directed edges", "directed", "", false},
    {STAT_BIDIRECTED, "bidirected edges", "bidirected", "", false},
    {STAT_ADJACENCIES, "adjacencies", "adjacencies", "", false},
    {STAT_NO_BIDIRECTED, "no bidirected edge", "no_bidirected", "", true},
    {STAT_NO_DIRECTED_NO_BIDIRECTED, "no directed and no bidirected edge",
     "no_directed_no_bidirected", "undirected_only", true},
};
static_assert(std::size(STATISTICS) == STATISTIC_COUNT);

constexpr const StatisticRow& statisticRow(std::size_t statistic) { return STATISTICS[statistic]; }

constexpr bool isIndicator(Statistic statistic) { return statisticRow(statistic).indicator; }

// The statistic by any of its spellings: its name, with '-' or '_' for blanks if you like, its
// column or its older spelling; none for another name.
std::optional<Statistic> statisticNamed(std::string_view name);

// The same as six numbers, in the order of STATISTICS: undirected, directed and bidirected
// edges, adjacencies, and the two indicators as 1 or 0.
inline constexpr std::size_t EDGE_STATISTIC_COUNT = STATISTIC_COUNT;
using EdgeStatistics = std::array<double, EDGE_STATISTIC_COUNT>;
inline EdgeStatistics edgeStatistics(const EdgeCounts& counts) {
  return {static_cast<double>(counts.undirected), static_cast<double>(counts.directed),
          static_cast<double>(counts.bidirected), static_cast<double>(counts.adjacencies),
          counts.noBidirected() ? 1.0 : 0.0,      counts.undirectedOnly() ? 1.0 : 0.0};
}

}  // namespace mvrcg
