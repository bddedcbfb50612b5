/*
 * Writes a graph as text in two forms: the DOT walk starts at a + 1 and so meets each pair once,
 * the matrix walk starts at 0 and meets each edge from both ends.
 */
#include "graph/graph_export.hpp"

#include <algorithm>
#include <vector>

namespace mvrcg {

std::string dotText(const GraphView& graph) {
  std::string text = "digraph sample {\n";
  const std::int32_t n = graph.nodes();
  for (std::int32_t a = 0; a < n; ++a) text += "  " + std::to_string(a) + ";\n";
  for (std::int32_t a = 0; a < n; ++a)
    forEachNeighbour(graph, a, a + 1, [&](std::int32_t b, std::int32_t cell) {
      // With a = 1, b = 3 and EDGE_FROM the line is "3 -> 1"; the symmetric kinds keep the lower
      // node first.
      const std::int32_t from = cell == EDGE_FROM ? b : a;
      const std::int32_t to = cell == EDGE_FROM ? a : b;
      text += "  " + std::to_string(from) + " -> " + std::to_string(to) +
              (cell == EDGE_UNDIRECTED   ? " [dir=none]"
               : cell == EDGE_BIDIRECTED ? " [dir=both]"
                                         : "") +
              ";\n";
    });
  return text + "}\n";
}

std::string ggmText(const GraphView& graph) {
  const std::int32_t n = graph.nodes();
  std::string text;
  // The leading comma leaves the corner field above the row names empty: two nodes give ",V0,V1".
  for (std::int32_t a = 0; a < n; ++a) text.append(",V").append(std::to_string(a));
  text += "\n";
  std::vector<int> row(static_cast<std::size_t>(n));
  for (std::int32_t a = 0; a < n; ++a) {
    // The walk visits only cells with an edge, so codes of the previous row would otherwise remain
    // in the gaps.
    std::fill(row.begin(), row.end(), 0);
    forEachNeighbour(graph, a, 0, [&](std::int32_t b, std::int32_t cell) {
      row[static_cast<std::size_t>(b)] = ggmCode(cell);
    });
    text.append("V").append(std::to_string(a));
    for (const int code : row) text.append(",").append(std::to_string(code));
    text += "\n";
  }
  return text;
}

}  // namespace mvrcg
