#pragma once

#include <string>

#include "graph/edge_counts.hpp"

namespace mvrcg {

// The statistics table of a chain, a CSV file with this header and one row per sample:
// chain id, sample index, transitions proposed so far, then the six statistics by their
// columns in STATISTICS (edges of each kind, adjacencies, and the indicators, 1 or 0, of a
// graph without bidirected edges and of one with undirected edges only).
inline const std::string& statisticsHeader() {
  static const std::string header = [] {
    std::string text = "chain,sample,transitions";
    for (const StatisticRow& row : STATISTICS) text += std::string(",") + row.column;
    return text + "\n";
  }();
  return header;
}

}  // namespace mvrcg
