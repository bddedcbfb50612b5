#pragma once

#include "graph/edge_counts.hpp"

namespace mvrcg {

// The statistics table of a chain, a CSV file with this header and one row per sample:
// chain id, sample index, transitions proposed so far, edges of each kind, adjacencies, and the
// indicators (1 or 0) of a graph without bidirected edges and of one with undirected edges only.
inline constexpr const char* STATISTICS_HEADER =
    "chain,sample,transitions,undirected,directed,bidirected,adjacencies,no_bidirected,"
    "no_directed_no_bidirected\n";

// The columns of the six statistics in the header, in the order of edgeStatistics.
inline constexpr const char* STATISTIC_COLUMNS[EDGE_STATISTIC_COUNT] = {
    "undirected",  "directed",      "bidirected",
    "adjacencies", "no_bidirected", "no_directed_no_bidirected"};

}  // namespace mvrcg
