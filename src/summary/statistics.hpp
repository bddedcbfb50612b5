#pragma once

#include <array>
#include <cstddef>

#include "graph/edge_counts.hpp"
#include "graph/graph_matrix.hpp"

namespace mvrcg {

// The scalar statistics of one sampled graph, in the order of the summary's rows.
enum Statistic : std::size_t {
  STAT_UNDIRECTED,
  STAT_DIRECTED,
  STAT_BIDIRECTED,
  STAT_ADJACENCIES,
  STAT_NO_BIDIRECTED,
  STAT_NO_DIRECTED_NO_BIDIRECTED,
  STATISTIC_COUNT
};

inline constexpr std::array<const char*, STATISTIC_COUNT> STATISTIC_NAMES = {
    "undirected edges", "directed edges",     "bidirected edges",
    "adjacencies",      "no bidirected edge", "no directed and no bidirected edge"};

// The statistics that are 1 or 0, whose means are shares of the samples.
constexpr bool isIndicator(Statistic statistic) {
  return statistic == STAT_NO_BIDIRECTED || statistic == STAT_NO_DIRECTED_NO_BIDIRECTED;
}

// Edge counts of each kind, adjacencies, and the indicators (1 or 0) of a graph without
// bidirected edges and of a graph with undirected edges only.
using GraphStatistics = EdgeStatistics;
static_assert(STATISTIC_COUNT == EDGE_STATISTIC_COUNT);
GraphStatistics graphStatistics(const GraphMatrix& graph);

}  // namespace mvrcg
