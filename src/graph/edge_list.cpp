#include "graph/edge_list.hpp"

namespace mvrcg {

std::string edgesOf(const GraphView& graph) {
  std::string text;
  for (std::int32_t a = 0; a < nodeCount; ++a) {
    for (std::int32_t b = a + 1; b < nodeCount; ++b) {
      const std::int32_t cell = graph.edgeCode(a, b);
      if (cell == EDGE_NONE) continue;
      const char* mark = cell == EDGE_TO           ? "->"
                         : cell == EDGE_FROM       ? "<-"
                         : cell == EDGE_UNDIRECTED ? "-"
                         : cell == EDGE_BIDIRECTED ? "<->"
                                                   : "?";
      if (!text.empty()) text += ", ";
      text += std::to_string(a) + mark + std::to_string(b);
    }
  }
  return text.empty() ? "(no edges)" : text;
}

std::string edgesOf(const GraphMatrix& graph) { return edgesOf(GraphView(graph)); }

}  // namespace mvrcg
