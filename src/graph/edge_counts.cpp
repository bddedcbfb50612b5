/*
 * Sums per-row code tallies into a graph's edge counts, and finds a statistic by scanning
 * STATISTICS for a matching spelling.
 */
#include "graph/edge_counts.hpp"

#include <algorithm>

#include "common/name_table.hpp"

namespace mvrcg {

static_assert(indexedBy(STATISTICS, &StatisticRow::statistic),
              "STATISTICS is indexed by Statistic");

EdgeCounts edgeCounts(const GraphView& graph) {
  // Each pair once, from its upper cell, a row at a time.
  EdgeCounts counts;
  for (std::int32_t a = 0; a < graph.nodes(); ++a) {
    const CodeCounts row = graph.codeCounts(a, a + 1);
    // Slots are shifted by one because EDGE_FROM is -1 and lands in slot 0.
    counts.directed += row[EDGE_TO + 1] + row[EDGE_FROM + 1];
    counts.undirected += row[EDGE_UNDIRECTED + 1];
    counts.bidirected += row[EDGE_BIDIRECTED + 1];
  }
  counts.adjacencies = counts.directed + counts.undirected + counts.bidirected;
  return counts;
}

std::optional<Statistic> statisticNamed(std::string_view name) {
  std::string spaced(name);
  const auto isBlankMark = [](char c) { return c == '-' || c == '_'; };
  std::replace_if(spaced.begin(), spaced.end(), isBlankMark, ' ');
  // Columns are compared with the untouched `name`, since "no_bidirected" loses its underscore in
  // `spaced`; without the emptiness check, an empty name would match the first row.
  for (const StatisticRow& row : STATISTICS)
    if (spaced == row.name || name == row.column || (!row.oldName.empty() && name == row.oldName))
      return row.statistic;
  return std::nullopt;
}

}  // namespace mvrcg
