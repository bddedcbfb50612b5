#include "graph/edge_list.hpp"

#include <charconv>

namespace mvrcg {

namespace {

void appendNode(std::string& text, std::int32_t node) {
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, node).ptr;
  text.append(digits, end);
}

}  // namespace

void appendEdges(std::string& text, const GraphMatrix& graph) {
  const std::size_t start = text.size();
  for (std::int32_t a = 0; a < nodeCount; ++a) {
    const std::int32_t* row = graph[a];
    for (std::int32_t b = a + 1; b < nodeCount; ++b) {
      const std::int32_t cell = row[b];
      if (cell == EDGE_NONE) continue;
      const char* mark = cell == EDGE_TO           ? "->"
                         : cell == EDGE_FROM       ? "<-"
                         : cell == EDGE_UNDIRECTED ? "-"
                         : cell == EDGE_BIDIRECTED ? "<->"
                                                   : "?";
      if (text.size() != start) text += ", ";
      appendNode(text, a);
      text += mark;
      appendNode(text, b);
    }
  }
  if (text.size() == start) text += NO_EDGES;
}

std::string edgesOf(const GraphMatrix& graph) {
  std::string text;
  appendEdges(text, graph);
  return text;
}

}  // namespace mvrcg
