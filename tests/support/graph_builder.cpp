/*
 * Turns a one-line edge list into a graph: commas become blanks, each blank-separated token is
 * split at its first and last non-digit into node, mark and node, and a malformed token throws
 * std::invalid_argument.
 */
#include "support/graph_builder.hpp"

#include <sstream>
#include <stdexcept>

namespace mvrcg::testing {

GraphMatrix graphOf(std::int32_t n, const std::string& edges) {
  GraphMatrix graph(n);
  std::string list = edges;
  for (char& c : list)
    if (c == ',') c = ' ';
  std::istringstream in(list);
  std::string edge;
  while (in >> edge) {
    const auto start = edge.find_first_not_of("0123456789");
    const auto stop = edge.find_last_not_of("0123456789");
    // Digits must stand on both sides of the mark: "->1" gives start 0, "0->" gives stop + 1 equal
    // to the size, and "01" has no mark at all.
    if (start == std::string::npos || start == 0 || stop + 1 == edge.size())
      throw std::invalid_argument("bad edge '" + edge + "'");
    const int a = std::stoi(edge.substr(0, start));
    const int b = std::stoi(edge.substr(stop + 1));
    const std::string mark = edge.substr(start, stop + 1 - start);
    if (a >= n || b >= n || a == b) throw std::invalid_argument("bad nodes in '" + edge + "'");
    if (mark == "-") {
      setEdge(graph, a, b, EDGE_UNDIRECTED);
    } else if (mark == "->") {
      setEdge(graph, a, b, EDGE_TO);
    } else if (mark == "<-") {
      setEdge(graph, a, b, EDGE_FROM);
    } else if (mark == "<->") {
      setEdge(graph, a, b, EDGE_BIDIRECTED);
    } else {
      throw std::invalid_argument("bad mark in '" + edge + "'");
    }
  }
  return graph;
}

}  // namespace mvrcg::testing
