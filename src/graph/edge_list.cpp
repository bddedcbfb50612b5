#include "graph/edge_list.hpp"

#include <charconv>
#include <cstring>

namespace mvrcg {

namespace {

// Writes `node` at `at` and returns the end: a sample stream formats millions of them.
char* putNode(char* at, std::int32_t node) {
  if (node < 10) {
    *at = static_cast<char>('0' + node);
    return at + 1;
  }
  if (node < 100) {
    at[0] = static_cast<char>('0' + node / 10);
    at[1] = static_cast<char>('0' + node % 10);
    return at + 2;
  }
  return std::to_chars(at, at + 11, node).ptr;
}

// The mark of each edge code from -1 to 3, with its length; "?" for a code no graph should hold.
struct Mark {
  const char* text;
  std::size_t length;
};
Mark markOf(std::int32_t cell) {
  switch (cell) {
    case EDGE_TO: return {"->", 2};
    case EDGE_FROM: return {"<-", 2};
    case EDGE_UNDIRECTED: return {"-", 1};
    case EDGE_BIDIRECTED: return {"<->", 3};
    default: return {"?", 1};
  }
}

}  // namespace

void appendEdges(std::string& text, const GraphView& graph) {
  const std::size_t start = text.size();
  // Room for every pair: ", ", two nodes of up to 11 characters and a mark of up to 3.
  const auto n = static_cast<std::size_t>(nodeCount);
  text.resize(start + n * (n > 0 ? n - 1 : 0) / 2 * 27 + 16);
  char* const first = text.data() + start;
  char* at = first;
  for (std::int32_t a = 0; a < nodeCount; ++a) {
    for (std::int32_t b = a + 1; b < nodeCount; ++b) {
      const std::int32_t cell = graph.edgeCode(a, b);
      if (cell == EDGE_NONE) continue;
      if (at != first) {
        at[0] = ',';
        at[1] = ' ';
        at += 2;
      }
      at = putNode(at, a);
      const Mark mark = markOf(cell);
      std::memcpy(at, mark.text, mark.length);
      at += mark.length;
      at = putNode(at, b);
    }
  }
  if (at == first) {
    std::memcpy(at, NO_EDGES, std::strlen(NO_EDGES));
    at += std::strlen(NO_EDGES);
  }
  text.resize(static_cast<std::size_t>(at - text.data()));
}

std::string edgesOf(const GraphView& graph) {
  std::string text;
  appendEdges(text, graph);
  return text;
}


}  // namespace mvrcg
