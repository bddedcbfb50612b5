/*
 * Converts between graphs and base-5 integers. The functions that build an index list one code per
 * pair and pass the list to indexOfCodes, while graphAt takes the digits off again by remainder
 * and division. Both directions rest on the pair order of pairsOf, so reordering its loops would
 * renumber the graphs.
 */
#include "enumeration/graph_index.hpp"

#include <algorithm>

namespace mvrcg::enumeration {

std::int32_t pairCount(std::int32_t n) { return n * (n - 1) / 2; }

GraphIndex graphCount(std::int32_t n) {
  GraphIndex count = 1;
  for (std::int32_t p = 0; p < pairCount(n); ++p) count *= EDGE_CODES.size();
  return count;
}

std::vector<NodePair> pairsOf(std::int32_t n) {
  std::vector<NodePair> pairs;
  for (std::int32_t a = 0; a < n; ++a)
    for (std::int32_t b = a + 1; b < n; ++b) pairs.push_back({a, b});
  return pairs;
}

// On three nodes the codes EDGE_TO, EDGE_NONE, EDGE_BIDIRECTED give 1 + 0 * 5 + 4 * 25 = 101.
GraphIndex indexOfCodes(const std::vector<std::int32_t>& codes) {
  GraphIndex index = 0;
  GraphIndex place = 1;
  for (const std::int32_t code : codes) {
    // Each code must be in EDGE_CODES: another would give digit 5, which spills into the next
    // pair's place.
    const auto digit = std::find(EDGE_CODES.begin(), EDGE_CODES.end(), code) - EDGE_CODES.begin();
    index += static_cast<GraphIndex>(digit) * place;
    place *= EDGE_CODES.size();
  }
  return index;
}

GraphIndex undirectedGraphIndex(std::int32_t n, std::uint64_t skeleton) {
  std::vector<std::int32_t> codes;
  for (std::int32_t p = 0; p < pairCount(n); ++p)
    codes.push_back(((skeleton >> p) & 1) != 0 ? EDGE_UNDIRECTED : EDGE_NONE);
  return indexOfCodes(codes);
}

GraphIndex indexOf(const GraphMatrix& graph) {
  std::vector<std::int32_t> codes;
  for (const auto [a, b] : pairsOf(graph.nodes())) codes.push_back(graph[a][b]);
  return indexOfCodes(codes);
}

GraphMatrix graphAt(std::int32_t n, GraphIndex index) {
  GraphMatrix graph(n);
  for (const auto [a, b] : pairsOf(n)) {
    setEdge(graph, a, b, EDGE_CODES[index % EDGE_CODES.size()]);
    index /= EDGE_CODES.size();
  }
  return graph;
}

}  // namespace mvrcg::enumeration
